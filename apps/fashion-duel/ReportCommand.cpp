#include "Commands.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

namespace FashionDuel {

namespace {

struct JournalSummary
{
    std::int64_t records = 0;
    std::int64_t firstFrame = 0;
    std::int64_t lastFrame = 0;
    std::map<std::pair<std::string, std::string>, std::int64_t> calls;
};

/// Why a journal line is not one: empty when it is.
std::string CheckLine(const nlohmann::json& entry)
{
    if (!entry.is_object()) return "expected a JSON object";
    struct Field
    {
        const char* name;
        bool (nlohmann::json::*is)() const noexcept;
        const char* what;
    };
    const Field fields[] = {
        {"frame", &nlohmann::json::is_number_integer, "an integer"},
        {"time", &nlohmann::json::is_number, "a number"},
        {"realtime", &nlohmann::json::is_number, "a number"},
        {"sdk", &nlohmann::json::is_string, "a string"},
        {"call", &nlohmann::json::is_string, "a string"},
        {"args", &nlohmann::json::is_object, "an object"},
    };
    for (auto& field : fields) {
        auto it = entry.find(field.name);
        if (it == entry.end()) return fmt::format("\"{}\" is missing", field.name);
        if (!((*it).*field.is)()) return fmt::format("\"{}\" should be {}", field.name, field.what);
    }
    return {};
}

int Report(const std::string& file, std::ostream& out, std::ostream& err)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(err, "report", fmt::format("cannot read {}: {}", file, std::strerror(errno)));

    JournalSummary summary;
    std::string line;
    for (std::int64_t number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        nlohmann::json entry;
        try {
            entry = nlohmann::json::parse(line);
        } catch (const nlohmann::json::parse_error& e) {
            return Fail(err, "report", fmt::format("{}:{}: not valid JSON (byte {})", file, number, e.byte));
        }
        if (auto problem = CheckLine(entry); !problem.empty()) {
            return Fail(err, "report", fmt::format("{}:{}: not a journal line: {}", file, number, problem));
        }
        auto frame = entry["frame"].get<std::int64_t>();
        if (summary.records == 0) summary.firstFrame = frame;
        summary.firstFrame = std::min(summary.firstFrame, frame);
        summary.lastFrame = std::max(summary.lastFrame, frame);
        ++summary.records;
        ++summary.calls[{entry["sdk"].get<std::string>(), entry["call"].get<std::string>()}];
    }
    if (in.bad()) return Fail(err, "report", fmt::format("cannot read {}: {}", file, std::strerror(errno)));

    if (summary.records == 0) {
        out << "0 records\n";
        return kExitSuccess;
    }
    out << fmt::format("{} records in frames {} to {}\n", summary.records, summary.firstFrame,
                       summary.lastFrame);
    out << "sdk\tcall\tcount\n";
    for (auto& [key, count] : summary.calls)
        out << key.first << '\t' << key.second << '\t' << count << '\n';
    return kExitSuccess;
}

} // namespace

void AddReportCommand(CLI::App& cli, CommandRun& run)
{
    auto file = std::make_shared<std::string>();
    auto* report =
        cli.add_subcommand("report", "Summarise a journal file: how often each partner SDK call was made, "
                                     "as sdk, tab, call, tab, count, sorted");
    report->add_option("FILE", *file, "A journal written by sim --journal")->required();
    report->callback([&run, file] {
        run = [file](std::ostream& out, std::ostream& err) { return Report(*file, out, err); };
    });
}

} // namespace FashionDuel
