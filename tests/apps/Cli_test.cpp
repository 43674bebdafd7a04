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
    const auto simHelp = RunCli({"sim", "--help"}).out;
    for (auto text : {"--content-dir", "$FASHION_DUEL_CONTENT", "--seed N:0 to 18446744073709551615"})
        EXPECT_NE(simHelp.find(text), std::string::npos) << text;
    auto top = RunCli({"--help"}).out;
    for (auto name : {"sim", "prefs", "report"})
        EXPECT_NE(top.find(name), std::string::npos) << name;
}

TEST(Cli, ANumberThatDoesNotFitIsBadUsageNamingTheRangeInPlainNumbers)
{
    TestSupport::TempDir dir;
    struct Case
    {
        std::vector<std::string> args;
        std::string reason;
    };
    const std::string seeds = "0 to 18446744073709551615";
    const Case cases[] = {
        {{"sim", "--seed", "18446744073709551616"}, "--seed: 18446744073709551616 is not in " + seeds},
        {{"sim", "--seed", "99999999999999999999999"}, "--seed: 99999999999999999999999 is not in " + seeds},
        {{"sim", "--seed", "-1"}, "--seed: -1 is not in " + seeds},
        {{"sim", "--seed", "0x10"}, "--seed: \"0x10\" is not a whole number (" + seeds + ")"},
        {{"sim", "--frames", "0"}, "--frames: 0 is not in 1 to 2147483647"},
        {{"sim", "--frames", "2147483648"}, "--frames: 2147483648 is not in 1 to 2147483647"},
        {{"sim", "--frames", "1.5"}, "--frames: \"1.5\" is not a whole number (1 to 2147483647)"},
        {{"sim", "--levels", "-1"}, "--levels: -1 is not in 0 to 2147483647"},
        {{"sim", "--levels", "many"}, "--levels: \"many\" is not a whole number (0 to 2147483647)"},
        {{"play", "--seed", "-1"}, "--seed: -1 is not in " + seeds},
        {{"play", "--frames", "0"}, "--frames: 0 is not in 1 to 2147483647"},
        {{"play", "--levels", "-1"}, "--levels: -1 is not in 0 to 2147483647"},
    };
    for (auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--data-dir", dir.Path().string()});
        auto r = RunCli(args);
        EXPECT_EQ(r.code, 2) << c.reason;
        EXPECT_TRUE(IsOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("000000"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "bad usage touches nothing";

    // The ends of each range are values like any other.
    auto top = RunCli({"sim", "--levels", "0", "--seed", "18446744073709551615", "--frames", "1",
                       "--data-dir", dir.Path().string()});
    EXPECT_EQ(top.code, 0) << top.err;

    // A leading zero is a decimal digit like any other (the parser would read "010" as 8).
    auto padded = RunCli({"sim", "--levels", "08", "--seed", "010", "--frames", "2", "--format", "jsonl",
                          "--data-dir", dir.Path().string()});
    EXPECT_EQ(padded.code, 0) << padded.err;
    EXPECT_NE(padded.out.find("\"seed\":10,"), std::string::npos) << padded.out;
    EXPECT_NE(padded.out.find("\"levels_requested\":8,"), std::string::npos) << padded.out;
}

// Opening a journal empties its file: pointed at the game's own files, by any path or
// link, it is refused and the saved game stays.
TEST(Cli, AJournalOverTheGamesOwnFilesIsRefusedAndTheSaveStays)
{
    TestSupport::TempDir dir;
    const std::string data = dir.Path().string();
    ASSERT_EQ(RunCli({"sim", "--levels", "1", "--data-dir", data}).code, 0);
    const auto saved = RunCli({"prefs", "--data-dir", data, "get", "GameData"}).out;
    std::filesystem::create_symlink(dir.Path() / "prefs.sqlite", dir.Path() / "link.jsonl");
    for (const std::string& journal : {data + "/prefs.sqlite", data + "/./prefs.sqlite-wal", data + "/device.log",
                                      data + "/link.jsonl"}) {
        auto r = RunCli({"sim", "--levels", "1", "--data-dir", data, "--journal", journal});
        EXPECT_EQ(r.code, 1) << journal;
        EXPECT_NE(r.err.find("the game's own"), std::string::npos) << r.err;
    }
    EXPECT_EQ(RunCli({"prefs", "--data-dir", data, "get", "GameData"}).out, saved);
}
