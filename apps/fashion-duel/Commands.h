#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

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
void AddLabCommand(CLI::App& cli, CommandRun& run);

/// Rewrites the arguments (without the program name) so that a negative number such as
/// "-inf" or "-5" is read as a value of `prefs set`, `get` or `delete`, never as an option.
void KeepNegativeNumbersAsValues(std::vector<std::string>& args);

/// A whole-number option: a value that is not one, or that does not fit from `min` to `max`,
/// is bad usage, with the range in plain numbers ("--frames: 0 is not in 1 to 2147483647").
CLI::Option* AddWholeNumber(CLI::App& app, const std::string& name, int& value, int min, int max,
                            const std::string& description);
CLI::Option* AddWholeNumber(CLI::App& app, const std::string& name, std::uint64_t& value, std::uint64_t min,
                            std::uint64_t max, const std::string& description);

/// `--sandbox FILE` and `--remote FILE`, shared by `sim` and `play`.
void AddScenarioOptions(CLI::App& command, std::string& sandboxFile, std::string& remoteFile);
/// `--verbose`: the device log's lines on stderr too.
void AddVerboseOption(CLI::App& command, bool& verbose);

/// Says that the process ends when the command does (the command line as a program, not
/// in a test): a command may then end it itself once what it writes and saves is done.
void EndProcessWithCommand();
/// Whether EndProcessWithCommand() was called.
bool ProcessEndsWithCommand();

/// Writes the one-line reason of a failure, "fashion-duel COMMAND: reason", and gives exit 1.
int Fail(std::ostream& err, std::string_view command, std::string_view reason);

} // namespace FashionDuel
