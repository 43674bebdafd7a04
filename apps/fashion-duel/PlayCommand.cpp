#include "Commands.h"
#include "play/Play.h"
#include "platform/sandbox/SandboxScenario.h"

#include <CLI/CLI.hpp>
#include <limits>
#include <memory>
#include <string>

namespace FashionDuel {

void AddPlayCommand(CLI::App& cli, CommandRun& run)
{
    auto options = std::make_shared<PlayOptions>();
    auto format = std::make_shared<std::string>("text");
    auto dataDir = std::make_shared<std::string>();
    auto journal = std::make_shared<std::string>();
    auto contentDir = std::make_shared<std::string>();
    auto screenshots = std::make_shared<std::string>();
    auto frames = std::make_shared<int>(0);
    auto sandbox = std::make_shared<std::string>();
    auto remote = std::make_shared<std::string>();

    const bool window = HasWindow();
    auto* play = cli.add_subcommand(
        "play", window ? "The desktop window: play with the mouse (click = tap, Esc = back, F1 = overlay)"
                       : "The desktop window (this build has none)");
    // Without a window `play --help` fails too, so that scripts fall back to `sim`.
    if (!window) play->set_help_flag();
    auto* levels =
        AddWholeNumber(*play, "--levels", options->sim.levels, 0, std::numeric_limits<int>::max(),
                       "Levels to advance, then close (default: a bot plays 3, a person until closing)");
    AddWholeNumber(*play, "--seed", options->sim.seed, 0, std::numeric_limits<std::uint64_t>::max(),
                   "Seed of the one random generator")
        ->capture_default_str();
    play->add_option("--autoplay", options->autoplay, "Let a bot of `sim` play, in virtual time, by clicking")
        ->check(CLI::IsMember({"best", "random", "idle"}));
    play->add_option(
        "--data-dir", *dataDir,
        "Data directory (default: $XDG_DATA_HOME/fashion-duel, else ~/.local/share/fashion-duel)");
    play->add_option("--content-dir", *contentDir,
                     "Content pack folder (default: $FASHION_DUEL_CONTENT, else the pack of this build)");
    play->add_option("--journal", *journal, "Write every partner SDK call to FILE, one JSON object per line");
    play->add_option("--format", *format, "Per-level output: readable text, or one JSON object per level")
        ->capture_default_str()
        ->check(CLI::IsMember({"text", "jsonl"}));
    play->add_option(
        "--screenshots", *screenshots,
        "Save a PNG of the privacy panel and consent form when they show, and of each level's start screen, "
        "first selection panel, grading and result in DIR");
    auto* framesOption = AddWholeNumber(*play, "--frames", *frames, 1, std::numeric_limits<int>::max(),
                                        "Run exactly N frames (the last one quits)");
    play->add_flag("--fast", options->fast,
                   "With --autoplay: draw frames as fast as possible, not 60 a second");
    play->add_flag("--stats", options->stats,
                   "Print frames, clicks and the CPU time per frame to stderr at the end");
    auto size = std::make_shared<std::string>();
    play->add_option("--size", *size, "Window size in pixels, such as 540x960 (default: fits the screen)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& text) {
                std::string error;
                return Play::ParseWindowSize(text, error) ? std::string() : error;
            },
            "WxH"));
    AddScenarioOptions(*play, *sandbox, *remote);
    AddVerboseOption(*play, options->sim.verbose);

    play->callback([&run, options, format, dataDir, contentDir, journal, screenshots, frames, framesOption, levels,
                    sandbox, remote, size] {
        options->sim.sandboxFile = *sandbox;
        options->sim.remoteFile = *remote;
        options->sim.format = *format == "jsonl" ? SimFormat::Jsonl : SimFormat::Text;
        options->sim.dataDir = *dataDir;
        options->sim.contentDir = *contentDir;
        options->sim.journal = *journal;
        options->screenshots = *screenshots;
        options->levelsGiven = levels->count() > 0;
        if (framesOption->count() > 0) options->sim.frames = *frames;
        std::string unused;
        if (!size->empty()) options->size = Play::ParseWindowSize(*size, unused);
        run = [options](std::ostream& out, std::ostream& err) {
            // A bad scenario file is named before any window opens.
            std::string error;
            if (!Sandbox::Scenario::Load(options->sim.sandboxFile, options->sim.remoteFile, options->sim.seed, error))
                return Fail(err, "play", error);
            return RunPlay(*options, out, err);
        };
    });
}

} // namespace FashionDuel
