#include "CliTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using TestSupport::RunCli;

namespace {
/// The per-level objects of a jsonl run, without the summary.
std::vector<nlohmann::json> Levels(const std::string& out)
{
    std::vector<nlohmann::json> levels;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line);
        if (!j.contains("summary")) levels.push_back(std::move(j));
    }
    return levels;
}
} // namespace

TEST(SimBots, EveryStrategyFinishesItsLevelsThroughTheButtons)
{
    for (const char* bot : {"best", "random", "idle"}) {
        TestSupport::TempDir dir;
        auto r = RunCli({"sim", "--levels", "2", "--bot", bot, "--seed", "3", "--format", "jsonl", "--data-dir",
                         dir.Path().string()});
        ASSERT_EQ(r.code, 0) << bot << ": " << r.err;
        auto levels = Levels(r.out);
        ASSERT_EQ(levels.size(), 2u) << bot;
        EXPECT_EQ(levels[0]["level"], 0);
        EXPECT_EQ(levels[1]["level"], 1);
        for (auto& l : levels) {
            EXPECT_EQ(l["player"]["garments"].size(), 4u);
            EXPECT_NE(l["winner"], "none") << bot << " left a level undecided";
        }
        if (std::string(bot) == "best") {
            EXPECT_EQ(levels[0]["player"]["total"], 30) << "option A at every gate";
            EXPECT_EQ(levels[0]["winner"], "player");
        }
        if (std::string(bot) == "idle") {
            // The countdown closes each panel: the player keeps the base model's garments.
            EXPECT_LT(levels[0]["player"]["total"].get<int>(), 30);
        }
    }
}

TEST(SimBots, TheSameSeedReplaysTheSameRun)
{
    std::string first;
    for (int run = 0; run < 2; ++run) {
        TestSupport::TempDir dir;
        auto r = RunCli({"sim", "--levels", "2", "--bot", "random", "--seed", "11", "--format", "jsonl", "--data-dir",
                         dir.Path().string()});
        ASSERT_EQ(r.code, 0) << r.err;
        auto levels = Levels(r.out);
        std::string dump;
        for (auto& l : levels) dump += l.dump() + "\n";
        if (run == 0) first = dump;
        else EXPECT_EQ(dump, first);
    }
}

TEST(SimBots, ProgressSurvivesBetweenRuns)
{
    TestSupport::TempDir dir;
    ASSERT_EQ(RunCli({"sim", "--levels", "1", "--data-dir", dir.Path().string()}).code, 0);
    auto r = RunCli({"sim", "--levels", "1", "--format", "jsonl", "--data-dir", dir.Path().string()});
    ASSERT_EQ(r.code, 0) << r.err;
    auto levels = Levels(r.out);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["level"], 1) << "the second run goes on from the saved level";
}

TEST(SimBots, AFourthWinRevealsTheFirstConceptAndTheBotPlaysItsSuperLevelAtTheSameLevel)
{
    TestSupport::TempDir dir;
    auto r = RunCli({"sim", "--levels", "5", "--bot", "best", "--format", "jsonl", "--data-dir", dir.Path().string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<int> played;
    for (auto& l : Levels(r.out))
        played.push_back(l["level"].get<int>());
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 3, 4, 4})) << "the super level does not count as a level passed";
    auto stored = RunCli({"prefs", "--data-dir", dir.Path().string(), "get", "GameData"});
    ASSERT_EQ(stored.code, 0) << stored.err;
    const auto record = nlohmann::json::parse(stored.out);
    EXPECT_EQ(record["curSuperLevel"], 1);
    EXPECT_EQ(record["conceptUnlockIndex"], 1);
    EXPECT_EQ(record["superLevelNumber"], -1) << "cleared once the super level is won";
}
