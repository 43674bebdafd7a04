/*
 * Defines the "sim" command, which plays levels without a display in virtual time and then reports
 * on the run. AddSimCommand only declares the options and, once parsing has picked the command,
 * stores a function in `run`; the caller starts that later, and it leads to RunSim. RunSim starts
 * a SimSession, steps it until it is done, and lets it finish with the CPU time spent. The summary
 * writers turn a report into text or one JSON line, and the two small option helpers add flags to
 * whichever command they are given.
 */
#include "SimCommand.h"

#include "SimSession.h"

#include "Commands.h"
#include "DataDir.h"
#include "game/core/GameplayScene.h"
#include "platform/engine/Application.h"
#include "platform/engine/SqliteStore.h"
#include "platform/sandbox/SandboxPartners.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <unistd.h>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

namespace FashionDuel {

namespace {

double CpuSeconds()
{
    // This is the processor time of the whole process, its other threads included, and not time on
    // the wall. Only the difference between two calls is used. The cast comes before the division
    // so that fractions of a second are kept.
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

/// Summaries show microseconds, not the noise of summing frame steps.
double Micro(double seconds)
{
    // For example 0.1 + 0.2, stored as 0.30000000000000004, comes out as 0.3.
    return std::round(seconds * 1e6) / 1e6;
}

} // namespace

void WriteSimSummary(const SimOptions& options, const SimReport& report, std::ostream& out)
{
    // A very short run can measure no CPU time at all. The 0 only avoids the division: both
    // formats test cpuSeconds again and write null or "n/a" instead of a rate. 3000 frames in 0.5
    // s give 6000.
    const double fps = report.cpuSeconds > 0 ? static_cast<double>(report.frames) / report.cpuSeconds : 0;
    if (options.format == SimFormat::Jsonl) {
        // The ordered type keeps the keys in the order written here. "levels" is what was played
        // and "levels_requested" what was asked for, so a reader can tell when a run ended early.
        nlohmann::ordered_json summary = {
            {"levels", report.levelsPlayed},
            {"levels_requested", options.levels},
            {"seed", options.seed},
            {"bot", options.bot},
            {"frames", report.frames},
            {"simulated_seconds", Micro(report.simulatedSeconds)},
            {"cpu_seconds", Micro(report.cpuSeconds)},
            {"frames_per_cpu_second",
             report.cpuSeconds > 0 ? nlohmann::ordered_json(std::llround(fps)) : nullptr},
            {"levels_per_cpu_second",
             report.cpuSeconds > 0 ? nlohmann::ordered_json(Micro(report.levelsPlayed / report.cpuSeconds)) : nullptr},
            {"ads", report.ads.ToJson()},
        };
        // The outer object has the single key "summary", which lets a reader of the line-by-line
        // output recognise this line.
        out << nlohmann::ordered_json{{"summary", summary}}.dump() << '\n';
        return;
    }
    out << fmt::format("summary: {} levels, {} frames, {:.3f} s simulated, {:.4f} s of CPU, {} frames and {} "
                       "levels per CPU second\n",
                       report.levelsPlayed, report.frames, report.simulatedSeconds, report.cpuSeconds,
                       report.cpuSeconds > 0 ? fmt::format("{:.0f}", fps) : std::string("n/a"),
                       report.cpuSeconds > 0 ? fmt::format("{:.1f}", report.levelsPlayed / report.cpuSeconds)
                                             : std::string("n/a"));
    // Text needs a separate line for the ads; the JSON form already carries them inside its object
    // and has returned by now.
    WriteAdsLine(report.ads, out);
}

void WriteAdsLine(const AdTally& ads, std::ostream& out)
{
    // Amounts in different currencies are listed side by side and never added up, for example
    // "0.5000 EUR, 1.2500 USD". The string stays empty when there is no entry at all, and the line
    // then says "none".
    std::string revenue;
    for (const auto& [currency, amount] : ads.revenue)
        revenue += fmt::format("{}{:.4f} {}", revenue.empty() ? "" : ", ", amount, currency);
    // The duplicate count appears only when it is above zero, so a normal line stays short and a
    // repeated reward stands out.
    out << fmt::format("ads: {} impressions, revenue {}, {} rewards, {:.1f} s of full-screen ads{}\n",
                       ads.ImpressionCount(), revenue.empty() ? std::string("none") : revenue, ads.rewards,
                       ads.adSeconds,
                       ads.duplicateRewards > 0 ? fmt::format(", {} DUPLICATE rewards", ads.duplicateRewards)
                           : std::string());
}

int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err)
{
    std::string error;
    auto session = SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
    if (!session) return Fail(err, "sim", error);
    // Taken after Start, so the cost of starting the session is not in the rates.
    const double cpuStart = CpuSeconds();
    // The counter rewrites its own line with a carriage return, which suits only a terminal; with
    // stderr sent to a file or pipe it stays off. Runs of 20 levels or fewer do without it.
    const bool progress = options.levels > 20 && isatty(STDERR_FILENO);
    // No level count equals -1, so the first step already prints a line, even at 0 levels.
    int shown = -1;
    while (!session->Done()) {
        session->Step(out);
        if (progress && session->levelsPlayed() != shown) {
            shown = session->levelsPlayed();
            err << fmt::format("\rsim: {}/{} levels", shown, options.levels) << std::flush;
        }
    }
    if (progress) err << "\n";
    // The CPU time is worked out before Finish begins, so the work of finishing is not counted.
    const int code = session->Finish(out, err, CpuSeconds() - cpuStart);
    if (ProcessEndsWithCommand()) {
        // Once the store is closed and the output flushed, a run has nothing left to write
        // or save: the partners' threads are idle between frames and taking the scenes
        // apart only frees memory, a tenth of a short run's time. The process ends here.
        session->CloseStore();
        // The order matters: _Exit runs no destructors or exit handlers and need not flush
        // anything, so whatever is still buffered in the C++ streams or in C's own files must be
        // written out first. The exit code is passed on just as the normal return would do.
        out.flush();
        err.flush();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

void AddScenarioOptions(CLI::App& command, std::string& sandboxFile, std::string& remoteFile)
{
    // The parser keeps references to both strings and fills them during parsing, so they must
    // outlive this call and the parse.
    command.add_option("--sandbox", sandboxFile,
                       "Sandbox partner knobs from FILE (JSON; see sandbox/sample-sandbox.json)");
    command.add_option("--remote", remoteFile,
                       "What the remote-configuration servers send, from FILE (JSON; see sandbox/sample-remote.json)");
}

void AddVerboseOption(CLI::App& command, bool& verbose)
{
    command.add_flag("--verbose", verbose,
                     "Show the device log's lines on stderr too (they always go to device.log in the data folder)");
}

void AddSimCommand(CLI::App& cli, CommandRun& run)
{
    // Parsing happens after this function has returned, so the option targets cannot be plain
    // locals. The callback below holds a copy of each pointer, and that keeps them alive for as
    // long as the command exists.
    auto options = std::make_shared<SimOptions>();
    // Set before the option is declared, because capture_default_str takes the value of that
    // moment for the help text.
    auto format = std::make_shared<std::string>("text");
    auto dataDir = std::make_shared<std::string>();
    auto journal = std::make_shared<std::string>();
    auto contentDir = std::make_shared<std::string>();
    auto frames = std::make_shared<int>(0);
    auto sandbox = std::make_shared<std::string>();
    auto remote = std::make_shared<std::string>();

    auto* sim = cli.add_subcommand("sim", "Headless run in virtual time: one line per level and a summary");
    AddWholeNumber(*sim, "--levels", options->levels, 0, std::numeric_limits<int>::max(),
                   "Levels to advance; 0 boots, runs one second and quits")
        ->capture_default_str();
    AddWholeNumber(*sim, "--seed", options->seed, 0, std::numeric_limits<std::uint64_t>::max(),
                   "Seed of the one random generator")
        ->capture_default_str();
    sim->add_option("--bot", options->bot, "How the simulated player taps")
        ->capture_default_str()
        ->check(CLI::IsMember({"best", "random", "idle"}));
    sim->add_option(
        "--data-dir", *dataDir,
        "Data directory (default: $XDG_DATA_HOME/fashion-duel, else ~/.local/share/fashion-duel)");
    sim->add_option("--content-dir", *contentDir,
                    "Content pack folder (default: $FASHION_DUEL_CONTENT, else the pack of this build)");
    sim->add_option("--journal", *journal, "Write every partner SDK call to FILE, one JSON object per line");
    sim->add_option("--format", *format, "Output: readable text, or one JSON object per level and a summary")
        ->capture_default_str()
        ->check(CLI::IsMember({"text", "jsonl"}));
    auto* framesOption = AddWholeNumber(*sim, "--frames", *frames, 1, std::numeric_limits<int>::max(),
                                        "Run exactly N frames (the last one quits)");
    AddScenarioOptions(*sim, *sandbox, *remote);
    AddVerboseOption(*sim, options->verbose);

    // This runs during parsing, and only when "sim" was given. It copies the parsed strings into
    // the options and starts nothing itself. `run` is captured by reference and so must outlive
    // the parse.
    sim->callback([&run, options, format, dataDir, contentDir, journal, frames, framesOption, sandbox, remote] {
        options->sandboxFile = *sandbox;
        options->remoteFile = *remote;
        options->format = *format == "jsonl" ? SimFormat::Jsonl : SimFormat::Text;
        options->dataDir = *dataDir;
        options->contentDir = *contentDir;
        options->journal = *journal;
        // The number of times the option was given decides, not its value: without --frames the
        // options keep their own default instead of taking the 0 held here.
        if (framesOption->count() > 0) options->frames = *frames;
        // The stored function shares ownership of the options, so they stay valid even if the
        // command line parser is gone when it is called.
        run = [options](std::ostream& out, std::ostream& err) { return RunSim(*options, out, err); };
    });
}

} // namespace FashionDuel
