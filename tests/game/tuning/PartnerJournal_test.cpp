#include "game/tuning/MaxTrackingEventsManager.h"
#include "platform/engine/Application.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/MaxSdk.h"
#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxGameAnalytics.h"
#include "platform/sandbox/SandboxMaxSdk.h"
#include "platform/sandbox/SandboxPartners.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {
/// Writes the partner journal of a test to a file and reads its lines back, each from its
/// "sdk" key on (the clock stamps before it vary with the frame).
class JournalFile
{
public:
    JournalFile()
    {
        std::string error;
        if (!Engine::Application::Current().Journal().Open(dir_ / "journal.jsonl", error))
            ADD_FAILURE() << error;
    }
    std::vector<std::string> Lines()
    {
        Engine::Application::Current().Journal().Close();
        std::ifstream in(dir_ / "journal.jsonl");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("\"sdk\"");
            out.push_back(at == std::string::npos ? line : "{" + line.substr(at));
        }
        return out;
    }

private:
    TestSupport::TempDir dir_;
};
} // namespace

TEST(MaxTracking, EventsReachMaxInTheJournalForm)
{
    Engine::Application app;
    Partners::Install<Partners::IMaxSdk>(std::make_shared<Sandbox::SandboxMaxSdk>());
    JournalFile journal;

    MaxTrackingEventsManager::TrackMaxEvent(MaxTrackingEventName::level_start, "LevelNo", "0");
    MaxTrackingEventsManager::TrackMaxEvent(MaxTrackingEventName::ad_clicked, "AddType", "MRECs");
    MaxTrackingEventsManager::TrackMaxEvent(MaxTrackingEventName::tutorial_complete);

    EXPECT_EQ(
        journal.Lines(),
        (std::vector<std::string>{
            R"({"sdk":"MAX","call":"trackEvent","args":{"name":"level_start","params":{"LevelNo":"0"}}})",
            R"({"sdk":"MAX","call":"trackEvent","args":{"name":"ad_clicked","params":{"AddType":"MRECs"}}})",
            R"({"sdk":"MAX","call":"trackEvent","args":{"name":"tutorial_complete","params":{}}})",
        }));
}

TEST(MaxTracking, EveryEventIsSentUnderItsMemberName)
{
    const std::pair<MaxTrackingEventName, std::string_view> cases[] = {
        {MaxTrackingEventName::rewarded_ad_opportunity, "rewarded_ad_opportunity"},
        {MaxTrackingEventName::ad_view, "ad_view"},
        {MaxTrackingEventName::ad_clicked, "ad_clicked"},
        {MaxTrackingEventName::level_start, "level_start"},
        {MaxTrackingEventName::level_complete, "level_complete"},
        {MaxTrackingEventName::virtual_resource_transaction, "virtual_resource_transaction"},
        {MaxTrackingEventName::tutorial_complete, "tutorial_complete"},
        {MaxTrackingEventName::energy_depleted, "energy_depleted"},
        {MaxTrackingEventName::use_prop, "use_prop"},
        {MaxTrackingEventName::game_shop_enter, "game_shop_enter"},
    };
    for (auto [event, name] : cases)
        EXPECT_EQ(ToString(event), name);
}

TEST(MaxTracking, WithoutAnInstalledSdkNothingIsJournaled)
{
    Engine::Application app;
    MaxTrackingEventsManager::TrackMaxEvent(MaxTrackingEventName::level_start, "LevelNo", "0");
    EXPECT_TRUE(app.Journal().Entries("MAX").empty());
}

TEST(GameAnalyticsJournal, ProgressionAndDesignEventsKeepTheirForm)
{
    Engine::Application app;
    Sandbox::InstallAll();
    JournalFile journal;
    auto& ga = Partners::Get<Partners::IGameAnalytics>();

    ga.NewProgressionEvent(Partners::GAProgressionStatus::Start, "Level_0");
    ga.NewProgressionEvent(Partners::GAProgressionStatus::Complete, "Level_0");
    ga.NewProgressionEvent(Partners::GAProgressionStatus::Fail, "Level_1");
    ga.NewDesignEvent("TaptoPlay:LevelNo_0");
    // The value is written as the game gave it, not widened to 0.10000000149011612.
    ga.NewDesignEvent("Socre: Win_Score: Doubled:Level3", 0.1f);

    EXPECT_EQ(
        journal.Lines(),
        (std::vector<std::string>{
            R"({"sdk":"GameAnalytics","call":"progression","args":{"status":"Start","progression":"Level_0"}})",
            R"({"sdk":"GameAnalytics","call":"progression","args":{"status":"Complete","progression":"Level_0"}})",
            R"({"sdk":"GameAnalytics","call":"progression","args":{"status":"Fail","progression":"Level_1"}})",
            R"({"sdk":"GameAnalytics","call":"design","args":{"event":"TaptoPlay:LevelNo_0"}})",
            R"({"sdk":"GameAnalytics","call":"design","args":{"event":"Socre: Win_Score: Doubled:Level3","value":0.1}})",
        }));
}

TEST(GameAnalyticsJournal, RemoteConfigsArriveWithInitialization)
{
    Engine::Application app;
    auto ga = std::make_shared<Sandbox::SandboxGameAnalytics>();
    ga->SetRemoteConfig("ShowGuidePanel", "TRUE");
    Partners::Install<Partners::IGameAnalytics>(ga);
    auto& sdk = Partners::Get<Partners::IGameAnalytics>();

    EXPECT_FALSE(sdk.IsRemoteConfigsReady());
    EXPECT_EQ(sdk.GetRemoteConfigsValueAsString("ShowGuidePanel", "False"), "False");

    sdk.Initialize();
    EXPECT_TRUE(sdk.IsRemoteConfigsReady());
    EXPECT_EQ(sdk.GetRemoteConfigsValueAsString("ShowGuidePanel", "False"), "TRUE");
    EXPECT_EQ(sdk.GetRemoteConfigsValueAsString("GameConfig", "3"), "3");

    // A server that never answers leaves the defaults in place.
    ga->SetServesRemoteConfigs(false);
    EXPECT_FALSE(sdk.IsRemoteConfigsReady());
    EXPECT_EQ(sdk.GetRemoteConfigsValueAsString("ShowGuidePanel", "False"), "False");
}
