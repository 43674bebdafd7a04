#include "CliTestSupport.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using TestSupport::IsOneLine;
using TestSupport::RunCli;

TEST(Cli, BadUsageExitsTwoWithOneLineOnStderr)
{
    TestSupport::TempDir dir;
    const std::string data = dir.Path().string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"dance"},
        {"prefs", "--data-dir", data},
        {"prefs", "--data-dir", data, "get"},
        {"prefs", "--data-dir", data, "set", "k"},
        {"prefs", "--data-dir", data, "frobnicate"},
        {"sim", "--bot", "clever"},
        {"sim", "--format", "xml"},
        {"sim", "--levels", "-1"},
        {"sim", "--levels", "many"},
        {"sim", "--frames", "0"},
        {"sim", "--color"},
        {"report"},
    };
    for (auto& args : cases) {
        auto r = RunCli(args);
        std::string shown = args.empty() ? "(nothing)" : args[0] + (args.size() > 1 ? " " + args.back() : "");
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_TRUE(IsOneLine(r.err)) << shown << ": " << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "bad usage touches nothing";
}

TEST(Cli, EveryCommandHasHelp)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"sim", "--help"},
        {"prefs", "--help"},
        {"prefs", "list", "--help"},
        {"prefs", "get", "--help"},
        {"prefs", "set", "--help"},
        {"prefs", "delete", "--help"},
        {"report", "--help"},
    };
    for (auto& args : cases) {
        auto r = RunCli(args);
        EXPECT_EQ(r.code, 0) << args[0];
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_NE(RunCli({"prefs", "set", "--help"}).out.find("as a string unless --int or --float"),
              std::string::npos);
    auto top = RunCli({"--help"}).out;
    for (auto name : {"sim", "prefs", "report"})
        EXPECT_NE(top.find(name), std::string::npos) << name;
}
