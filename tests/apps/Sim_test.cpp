#include "CliTestSupport.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using TestSupport::IsOneLine;
using TestSupport::RunCli;

TEST(Sim, LevelsZeroBootsThroughTheSplashRunsOneSecondAndWritesTheJournalWhenAsked)
{
    TestSupport::TempDir dir;
    auto r = RunCli({"sim", "--levels", "0", "--data-dir", (dir / "data").string(), "--journal",
                     (dir / "journal.jsonl").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("summary: 0 levels, ", 0), 0u) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "journal.jsonl"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.sqlite"));

    // The journal it wrote reads back.
    auto report = RunCli({"report", (dir / "journal.jsonl").string()});
    EXPECT_EQ(report.code, 0) << report.err;
}

TEST(Sim, FramesAndJsonlSummary)
{
    TestSupport::TempDir dir;
    auto r = RunCli({"sim", "--levels", "0", "--frames", "30", "--seed", "7", "--bot", "idle", "--format",
                     "jsonl", "--data-dir", dir.Path().string()});
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = r.out;
    ASSERT_FALSE(lines.empty());
    lines.pop_back();
    auto last = nlohmann::json::parse(lines.substr(lines.rfind('\n') + 1));
    const auto& summary = last.at("summary");
    EXPECT_EQ(summary.at("frames"), 30);
    EXPECT_DOUBLE_EQ(summary.at("simulated_seconds").get<double>(), 0.5);
    EXPECT_EQ(summary.at("seed"), 7);
    EXPECT_EQ(summary.at("bot"), "idle");
    EXPECT_EQ(summary.at("levels"), 0);
}

TEST(Sim, TheDefaultRunOfThePlayScriptSucceeds)
{
    TestSupport::TempDir dir;
    auto r = RunCli({"sim", "--levels", "3", "--bot", "best", "--data-dir", dir.Path().string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("summary: "), std::string::npos) << r.out;
}

TEST(Sim, AJournalOrStoreItCannotOpenIsAFailure)
{
    TestSupport::TempDir dir;
    auto journal = RunCli({"sim", "--levels", "0", "--data-dir", dir.Path().string(), "--journal",
                           (dir / "missing" / "journal.jsonl").string()});
    EXPECT_EQ(journal.code, 1);
    EXPECT_TRUE(IsOneLine(journal.err)) << journal.err;
    EXPECT_NE(journal.err.find("cannot write the journal file"), std::string::npos) << journal.err;

    std::ofstream(dir / "prefs.sqlite") << "garbage";
    auto store = RunCli({"sim", "--levels", "0", "--data-dir", dir.Path().string()});
    EXPECT_EQ(store.code, 1);
    EXPECT_TRUE(IsOneLine(store.err)) << store.err;
    EXPECT_NE(store.err.find("not a SQLite database"), std::string::npos) << store.err;
}
