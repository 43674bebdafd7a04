#pragma once

#include "Cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

struct CliResult
{
    int code;
    std::string out;
    std::string err;
};

/// Runs the command line in-process, as `fashion-duel ARGS...`, capturing both streams.
inline CliResult RunCli(std::vector<std::string> args)
{
    args.insert(args.begin(), "fashion-duel");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::ostringstream out;
    std::ostringstream err;
    int code = FashionDuel::RunCli(static_cast<int>(args.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

/// One line of text, ending in a newline: what a failure writes to stderr.
inline bool IsOneLine(const std::string& text)
{
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

} // namespace TestSupport
