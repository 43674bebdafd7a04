#include "Cli.h"

#include "Commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

namespace FashionDuel {

namespace {

template <class T>
CLI::Option* AddWholeNumberOf(CLI::App& app, const std::string& name, T& value, T min, T max,
                              const std::string& description)
{
    // Checked before the library converts the text, which would clamp or wrap what does not fit.
    CLI::Validator range(
        [min, max](std::string& text) -> std::string {
            const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
            if (text.size() == first || text.find_first_not_of("0123456789", first) != std::string::npos)
                return fmt::format("\"{}\" is not a whole number ({} to {})", text, min, max);
            // Digits that do not fit (or a minus sign on an unsigned value) are out of range.
            T parsed{};
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
            if (ec != std::errc() || ptr != text.data() + text.size() || parsed < min || parsed > max)
                return fmt::format("{} is not in {} to {}", text, min, max);
            // Handed on as plain digits: the library reads a leading zero as octal ("010" is 8).
            text = std::to_string(parsed);
            return {};
        },
        fmt::format("{} to {}", min, max));
    return app.add_option(name, value, description)->type_name("N")->transform(range);
}

} // namespace

CLI::Option* AddWholeNumber(CLI::App& app, const std::string& name, int& value, int min, int max,
                            const std::string& description)
{
    return AddWholeNumberOf(app, name, value, min, max, description);
}

CLI::Option* AddWholeNumber(CLI::App& app, const std::string& name, std::uint64_t& value, std::uint64_t min,
                            std::uint64_t max, const std::string& description)
{
    return AddWholeNumberOf(app, name, value, min, max, description);
}

int Fail(std::ostream& err, std::string_view command, std::string_view reason)
{
    err << "fashion-duel " << command << ": " << reason << '\n';
    return kExitFailure;
}

namespace {
bool g_processEndsWithCommand = false;
} // namespace

void EndProcessWithCommand() { g_processEndsWithCommand = true; }

bool ProcessEndsWithCommand() { return g_processEndsWithCommand; }

int RunCli(int argc, char** argv)
{
    EndProcessWithCommand();
    return RunCli(argc, argv, std::cout, std::cerr);
}

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    CLI::App cli{
        "FashionDuel: a casual fashion-duel game and its monetization SDK, run from the command line.",
        "fashion-duel"};
    // One line, whatever went wrong; --help has the long story.
    cli.failure_message([](const CLI::App*, const CLI::Error& e) {
        return "fashion-duel: " + std::string(e.what()) + " (see --help)\n";
    });
    cli.require_subcommand(1);

    CommandRun run;
    // When the first argument names a command, only that one is set up: making every
    // command's options costs a short run more than the rest of its parsing.
    using AddCommand = void (*)(CLI::App&, CommandRun&);
    constexpr std::pair<std::string_view, AddCommand> kCommands[] = {{"sim", AddSimCommand},
                                                                      {"play", AddPlayCommand},
                                                                      {"prefs", AddPrefsCommand},
                                                                      {"report", AddReportCommand},
                                                                      {"lab", AddLabCommand}};
    const std::string_view first = argc > 1 ? argv[1] : "";
    const bool named = std::any_of(std::begin(kCommands), std::end(kCommands),
                                   [&](const auto& command) { return command.first == first; });
    for (const auto& [name, add] : kCommands)
        if (!named || name == first) add(cli, run);

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    KeepNegativeNumbersAsValues(args);
    // The parser takes the arguments last first.
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, out, err) == 0 ? kExitSuccess : kExitBadUsage;
    }
    try {
        return run(out, err);
    } catch (const std::exception& e) {
        err << "fashion-duel: " << e.what() << '\n';
        return kExitFailure;
    }
}

} // namespace FashionDuel
