#include "SimCommand.h"

#include "Commands.h"
#include "DataDir.h"
#include "game/core/GameplayScene.h"
#include "platform/engine/Application.h"
#include "platform/engine/SqliteStore.h"
#include "platform/sandbox/SandboxPartners.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

namespace FashionDuel {

namespace {

/// The boot and the quiet second of `--levels 0`.
constexpr double kIdleSeconds = 1.0;

double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

/// Summaries show microseconds, not the noise of summing frame steps.
double Micro(double seconds)
{
    return std::round(seconds * 1e6) / 1e6;
}

/// The gameplay plugs in here: it registers its scenes, loads the first one and drives
/// `options.levels` levels with the chosen bot, writing one line (or object) per finished
/// level. Until then a run is the bare engine for the requested frames or one second.
/// The caller quits in one more frame, so this leaves the last frame of a count to it.
void PlayLevels(Engine::Application& app, const SimOptions& options, SimReport& report, std::ostream& out)
{
    RegisterGameScenes(app.Scenes());
    app.Scenes().LoadNow("Gameplay");
    int frames =
        options.frames ? *options.frames : static_cast<int>(std::lround(kIdleSeconds / app.Time().Step()));
    app.RunFrames(frames - 1);
    if (options.levels > 0 && options.format == SimFormat::Text) {
        out << fmt::format("no gameplay is built in yet: {} levels requested, {} played\n", options.levels,
                           report.levelsPlayed);
    }
}

void WriteSummary(const SimOptions& options, const SimReport& report, std::ostream& out)
{
    const double fps = report.cpuSeconds > 0 ? static_cast<double>(report.frames) / report.cpuSeconds : 0;
    if (options.format == SimFormat::Jsonl) {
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
        };
        out << nlohmann::ordered_json{{"summary", summary}}.dump() << '\n';
        return;
    }
    out << fmt::format(
        "summary: {} levels, {} frames, {:.3f} s simulated, {:.4f} s of CPU, {} frames per CPU second\n",
        report.levelsPlayed, report.frames, report.simulatedSeconds, report.cpuSeconds,
        report.cpuSeconds > 0 ? fmt::format("{:.0f}", fps) : std::string("n/a"));
}

} // namespace

int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err)
{
    std::string error;
    auto dataDir = ResolveDataDir(options.dataDir, error);
    if (!dataDir) return Fail(err, "sim", error);
    auto store = Engine::SqliteStore::Open(*dataDir / Engine::SqliteStore::kFileName, error);
    if (!store) return Fail(err, "sim", error);

    Engine::Application::Options appOptions;
    appOptions.clockMode = Engine::Clock::Mode::Virtual;
    appOptions.seed = options.seed;
    appOptions.echoLog = true;
    Engine::Application app(appOptions);
    Engine::SqliteStore& durable = *store;
    app.SetStore(std::move(store));
    if (!options.journal.empty() && !app.Journal().Open(options.journal, error))
        return Fail(err, "sim", error);
    app.Reseed(options.seed);
    Sandbox::InstallAll();

    SimReport report;
    const double cpuStart = CpuSeconds();
    PlayLevels(app, options, report, out);
    // The last frame delivers the quit notices, where the game saves.
    app.Quit();
    app.Step();
    report.cpuSeconds = CpuSeconds() - cpuStart;
    report.frames = app.Time().frameCount();
    report.simulatedSeconds = app.Time().realtimeSinceStartup();

    durable.Save();
    if (!durable.lastError().empty()) return Fail(err, "sim", durable.lastError());
    if (!options.journal.empty() && !app.Journal().Close()) {
        return Fail(err, "sim",
                    "the journal file " + options.journal.string() + " could not be written completely");
    }
    WriteSummary(options, report, out);
    return kExitSuccess;
}

void AddSimCommand(CLI::App& cli, CommandRun& run)
{
    auto options = std::make_shared<SimOptions>();
    auto format = std::make_shared<std::string>("text");
    auto dataDir = std::make_shared<std::string>();
    auto journal = std::make_shared<std::string>();
    auto frames = std::make_shared<int>(0);

    auto* sim = cli.add_subcommand("sim", "Headless run in virtual time: one line per level and a summary");
    sim->add_option("--levels", options->levels, "Levels to advance; 0 boots, runs one second and quits")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    sim->add_option("--seed", options->seed, "Seed of the one random generator")->capture_default_str();
    sim->add_option("--bot", options->bot, "How the simulated player taps")
        ->capture_default_str()
        ->check(CLI::IsMember({"best", "random", "idle"}));
    sim->add_option(
        "--data-dir", *dataDir,
        "Data directory (default: $XDG_DATA_HOME/fashion-duel, else ~/.local/share/fashion-duel)");
    sim->add_option("--journal", *journal, "Write every partner SDK call to FILE, one JSON object per line");
    sim->add_option("--format", *format, "Output: readable text, or one JSON object per level and a summary")
        ->capture_default_str()
        ->check(CLI::IsMember({"text", "jsonl"}));
    auto* framesOption = sim->add_option("--frames", *frames, "Run exactly N frames (the last one quits)")
                             ->check(CLI::PositiveNumber);

    sim->callback([&run, options, format, dataDir, journal, frames, framesOption] {
        options->format = *format == "jsonl" ? SimFormat::Jsonl : SimFormat::Text;
        options->dataDir = *dataDir;
        options->journal = *journal;
        if (framesOption->count() > 0) options->frames = *frames;
        run = [options](std::ostream& out, std::ostream& err) { return RunSim(*options, out, err); };
    });
}

} // namespace FashionDuel
