#include "SimSession.h"
#include "game/core/GameConstants.h"
#include "platform/engine/SqliteStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

TEST(SimSession, TheBotVisitsTheRankingEventAndLeavesItByItsButton)
{
    TestSupport::TempDir dir;
    FashionDuel::SimOptions options;
    options.levels = 4;
    options.dataDir = dir.Path();
    options.format = FashionDuel::SimFormat::Jsonl;
    std::string error;
    auto session = FashionDuel::SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
    ASSERT_NE(session, nullptr) << error;
    session->app().Logger().SetEcho(false);
    std::ostringstream out;
    bool sawEvent = false;
    while (!session->Done()) {
        session->Step(out);
        sawEvent |= session->app().Scenes().GetActiveScene()->name == "Event";
    }
    EXPECT_TRUE(sawEvent);
    EXPECT_EQ(session->levelsPlayed(), 4) << "the bot came back from the event scene and went on";
    EXPECT_NE(out.str().find("\"next_scene\":\"Event\""), std::string::npos) << out.str();
    std::ostringstream summary, err;
    EXPECT_EQ(session->Finish(summary, err, 0), 0) << err.str();
}

namespace {
/// What one launch of the game on a data directory played.
struct Launch
{
    /// Level (zero-based) and template of each level record, in order.
    std::vector<std::pair<int, std::string>> played;
    /// The level names of the level-start analytics, in order.
    std::vector<std::string> started;
};

Launch PlayOn(const std::filesystem::path& dataDir, int levels)
{
    FashionDuel::SimOptions options;
    options.levels = levels;
    options.dataDir = dataDir;
    options.format = FashionDuel::SimFormat::Jsonl;
    std::string error;
    auto session = FashionDuel::SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
    Launch launch;
    EXPECT_NE(session, nullptr) << error;
    if (!session) return launch;
    session->app().Logger().SetEcho(false);
    // A session keeps only the last few journal lines; this test reads every level start.
    session->app().Journal().KeepEntries(20000);
    std::ostringstream out;
    while (!session->Done()) session->Step(out);
    for (auto& call : session->app().Journal().Calls("GameAnalytics", "progression"))
        if (call["args"]["status"] == "Start") launch.started.push_back(call["args"]["progression"]);
    std::ostringstream summary, err;
    EXPECT_EQ(session->Finish(summary, err, 0), 0) << err.str();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        auto record = nlohmann::json::parse(line);
        launch.played.emplace_back(record.at("level").get<int>(), record.at("template").get<std::string>());
    }
    return launch;
}
} // namespace

TEST(SimSession, ASecondLaunchContinuesWhereTheFirstStopped)
{
    TestSupport::TempDir twice, once;
    const Launch first = PlayOn(twice.Path(), 2);
    const Launch second = PlayOn(twice.Path(), 1);
    const Launch whole = PlayOn(once.Path(), 3);
    ASSERT_FALSE(second.played.empty());
    EXPECT_EQ(second.played.front().first, 2) << "the relaunch plays the level after the saved ones";

    // Each level is played on the template a single run of all levels plays it on.
    std::map<int, std::string> templates(whole.played.begin(), whole.played.end());
    ASSERT_EQ(templates.size(), 3u);
    for (const Launch* launch : {&first, &second}) {
        ASSERT_LE(launch->played.size(), launch->started.size());
        for (std::size_t i = 0; i < launch->played.size(); ++i) {
            const auto& [level, name] = launch->played[i];
            EXPECT_EQ(name, templates[level]) << "level " << level;
            EXPECT_EQ(launch->started[i], "Level_" + std::to_string(level)) << "analytics and play agree";
        }
    }
}

namespace {
const std::filesystem::path kSandboxSamples = std::filesystem::path(FD_APP_TEST_DATA) / "../../../sandbox";

/// Everything a launch wrote: its level lines and summary, its journal and its device log.
std::string Played(FashionDuel::SimOptions options, const std::filesystem::path& journal)
{
    options.format = FashionDuel::SimFormat::Jsonl;
    options.journal = journal;
    std::string error;
    auto session = FashionDuel::SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
    EXPECT_NE(session, nullptr) << error;
    if (!session) return error;
    std::ostringstream out, err;
    while (!session->Done()) session->Step(out);
    // The summary but for the CPU seconds, which are the machine's.
    EXPECT_EQ(session->Finish(out, err, 0), 0) << err.str();
    session.reset();
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return out.str() + "\n--- journal\n" + read(journal) + "\n--- device log\n" + read(options.dataDir / "device.log");
}
} // namespace

TEST(SimSession, ALaunchPlaysTheSameWhateverTheProcessLaunchedBefore)
{
    // A player's install and its next launch, as a lab worker plays them.
    auto player = [](const std::filesystem::path& dir) {
        FashionDuel::SimOptions options;
        options.levels = 2;
        options.seed = 41;
        options.bot = "random";
        options.reactionScale = 0.8;
        options.dataDir = dir / "device";
        options.sandboxFile = kSandboxSamples / "soak.json";
        std::string both = Played(options, dir / "install.jsonl");
        options.levels = 1;
        options.seed = 42;
        options.takesOffers = true;
        return both + "\n=== next launch\n" + Played(options, dir / "next.jsonl");
    };
    // As a lab worker runs them: a device's next launch takes its store's kept connection.
    Engine::SqliteStore::KeepClosedConnection(true);
    TestSupport::TempDir early, late, others;
    const std::string first = player(early.Path());

    // Launches of other players, bots, seeds and partner and remote worlds in between.
    struct Other
    {
        const char* bot;
        int levels;
        std::uint64_t seed;
        const char* sandbox;
        const char* remote;
    };
    const Other between[] = {
        {"best", 3, 1, "", "lab-early-ads.json"}, {"idle", 1, 2, "soak.json", ""},
        {"random", 2, 3, "sample-sandbox.json", "sample-remote.json"}, {"best", 0, 4, "", ""},
        {"best", 1, 41, "soak.json", ""}, {"random", 1, 5, "", "lab-early-ads.json"},
        {"best", 2, 6, "sample-sandbox.json", ""}, {"idle", 0, 7, "", "sample-remote.json"},
    };
    int n = 0;
    for (const Other& other : between) {
        FashionDuel::SimOptions options;
        options.levels = other.levels;
        options.seed = other.seed;
        options.bot = other.bot;
        // Half of them on one device, launch after launch.
        options.dataDir = others.Path() / (n % 2 ? "shared" : std::to_string(n));
        if (*other.sandbox) options.sandboxFile = kSandboxSamples / other.sandbox;
        if (*other.remote) options.remoteFile = kSandboxSamples / other.remote;
        Played(options, others.Path() / (std::to_string(n++) + ".jsonl"));
    }

    const std::string later = player(late.Path());
    Engine::SqliteStore::KeepClosedConnection(false);
    // Paths differ by folder only; the records must not.
    auto unfold = [](std::string text, const std::filesystem::path& dir) {
        for (std::size_t at; (at = text.find(dir.string())) != std::string::npos;) text.replace(at, dir.string().size(), "DIR");
        return text;
    };
    std::istringstream a(unfold(first, early.Path())), b(unfold(later, late.Path()));
    std::string lineA, lineB;
    for (int line = 1; std::getline(a, lineA); ++line) {
        ASSERT_TRUE(std::getline(b, lineB)) << "the later launch ends at line " << line;
        ASSERT_EQ(lineA, lineB) << "line " << line;
    }
    EXPECT_FALSE(std::getline(b, lineB)) << "the later launch goes on: " << lineB;
}
