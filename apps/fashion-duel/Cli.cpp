#include "Cli.h"

#include "platform/engine/Application.h"

#include <CLI/CLI.hpp>

namespace FashionDuel {
int RunCli(int argc, char** argv)
{
    CLI::App app{"FashionDuel"};
    int frames = 60;
    auto* sim = app.add_subcommand("sim", "Headless run in virtual time");
    sim->add_option("--frames", frames);
    app.require_subcommand(1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    Engine::Application engine;
    engine.RunFrames(frames);
    return 0;
}
} // namespace FashionDuel
