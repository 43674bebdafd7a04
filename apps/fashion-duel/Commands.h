#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace FashionDuel {

enum ExitCode : int
{
    kExitSuccess = 0,
    kExitFailure = 1,
    kExitBadUsage = 2,
};

/// What the chosen subcommand does once the whole command line has parsed.
using CommandRun = std::function<int(std::ostream& out, std::ostream& err)>;

/// Each adds its subcommand to the command line; parsing sets `run` when it is chosen.
/// A value that is wrong for its option throws CLI::ValidationError during parsing, so
/// every bad usage ends the same way (exit 2).
void AddPrefsCommand(CLI::App& cli, CommandRun& run);
void AddSimCommand(CLI::App& cli, CommandRun& run);
void AddPlayCommand(CLI::App& cli, CommandRun& run);
void AddReportCommand(CLI::App& cli, CommandRun& run);

/// `--sandbox FILE` and `--remote FILE`, shared by `sim` and `play`.
void AddScenarioOptions(CLI::App& command, std::string& sandboxFile, std::string& remoteFile);

/// Writes the one-line reason of a failure, "fashion-duel COMMAND: reason", and gives exit 1.
int Fail(std::ostream& err, std::string_view command, std::string_view reason);

} // namespace FashionDuel
