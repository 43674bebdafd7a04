#include "Cli.h"

#include "Commands.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace FashionDuel {

int Fail(std::ostream& err, std::string_view command, std::string_view reason)
{
    err << "fashion-duel " << command << ": " << reason << '\n';
    return kExitFailure;
}

int RunCli(int argc, char** argv)
{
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
    AddSimCommand(cli, run);
    AddPlayCommand(cli, run);
    AddPrefsCommand(cli, run);
    AddReportCommand(cli, run);

    try {
        cli.parse(argc, argv);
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
