#include "game/core/GameConstants.h"
#include "game/tuning/MyAdsManager.h"
#include "platform/engine/Application.h"
#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxMaxSdk.h"

#include <gtest/gtest.h>
#include <regex>

namespace {
constexpr const char* kDelayedInterLine = "[MyAdsManager] ShowDelayedInter";

/// "Gameplay" holds the glue, as the level scene does; "Event" does not.
struct GlueFixture : ::testing::Test
{
    Engine::Application app;
    void SetUp() override
    {
        app.Scenes().Register("Gameplay", [](Engine::Scene&) {
            Engine::CreateGameObject("MyAdsManager").AddComponent<MyAdsManager>();
        });
        app.Scenes().Register("Event", [](Engine::Scene&) { Engine::CreateGameObject("event"); });
    }
};
} // namespace

TEST_F(GlueFixture, SurvivesSceneLoadsAndALaterCopyDestroysItself)
{
    app.Scenes().LoadNow("Gameplay");
    app.RunFrames(1);
    MyAdsManager* first = MyAdsManager::Instance();
    ASSERT_NE(first, nullptr);
    Engine::Ref<MyAdsManager> alive(first);

    app.Scenes().LoadScene("Event");
    app.RunFrames(2);
    EXPECT_TRUE(alive);
    EXPECT_EQ(MyAdsManager::InstanceIfAlive(), first);

    // Loading the scene that holds the glue again brings a copy, which destroys itself.
    app.Scenes().LoadScene("Gameplay");
    app.RunFrames(2);
    EXPECT_TRUE(alive);
    EXPECT_EQ(MyAdsManager::Instance(), first);
    EXPECT_EQ(Engine::FindAll<MyAdsManager>().size(), 1u);
}

TEST_F(GlueFixture, InstanceCreatesTheGlueWhereNoSceneHoldsIt)
{
    app.Scenes().LoadNow("Event");
    EXPECT_EQ(MyAdsManager::InstanceIfAlive(), nullptr);
    MyAdsManager* created = MyAdsManager::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameObject().name(), "MyAdsManager");
    EXPECT_EQ(MyAdsManager::InstanceIfAlive(), created);
}

TEST_F(GlueFixture, WakingLoadsTheSavedStateOnce)
{
    app.Store().SetString("GameData", R"({"selectedLevel": 5})");
    app.Scenes().LoadNow("Gameplay");
    EXPECT_EQ(GameConstants::Instance().selectedLevel, 5) << "in before the scene's first frame";

    // Progress made since then is not replaced by the stored document on later scene loads.
    GameConstants::Instance().selectedLevel = 7;
    app.Store().SetString("GameData", R"({"selectedLevel": 9})");
    app.Scenes().LoadScene("Gameplay");
    app.RunFrames(3);
    EXPECT_EQ(GameConstants::Instance().selectedLevel, 7);
}

TEST(MyAdsManagerFlags, InterstitialFlagsAreTrueAtEveryLaunch)
{
    {
        Engine::Application app;
        EXPECT_TRUE(MyAdsManager::canShowMaxInter());
        EXPECT_TRUE(MyAdsManager::isMaxItration());
        MyAdsManager::canShowMaxInter() = false;
        MyAdsManager::isMaxItration() = false;
        EXPECT_FALSE(MyAdsManager::canShowMaxInter());
    }
    Engine::Application relaunched;
    EXPECT_TRUE(MyAdsManager::canShowMaxInter());
    EXPECT_TRUE(MyAdsManager::isMaxItration());
}

TEST_F(GlueFixture, InterstitialIsAskedForAfterTheAdBreakInGameTimeAcrossASceneLoad)
{
    app.Scenes().LoadNow("Gameplay");
    app.RunFrames(1);
    Engine::SetTimeScale(0.5f); // the ad break stretches with the game's time
    MyAdsManager::Instance()->ShowInterstitial();
    app.Scenes().LoadScene("Event"); // the level flow moves on at once

    // 1.75 s of game time at half speed is 3.5 s of real time: 210 frames.
    app.RunFrames(200);
    EXPECT_FALSE(app.Logger().Contains(kDelayedInterLine));
    app.RunFrames(20);
    EXPECT_EQ(app.Logger().Count(kDelayedInterLine), 1u);
}

TEST_F(GlueFixture, MrecIsMovedOnItsOwnAdUnitAndRewardsNeverComeWithoutAVideo)
{
    auto max = std::make_shared<Sandbox::SandboxMaxSdk>();
    Partners::Install<Partners::IMaxSdk>(max);
    app.Scenes().LoadNow("Gameplay");
    app.RunFrames(1);
    auto* ads = MyAdsManager::Instance();

    EXPECT_TRUE(std::regex_match(ads->mrecAdsUnit, std::regex("[0-9a-f]{16}"))) << ads->mrecAdsUnit;
    ads->UpdateMrecPos(Partners::MaxAdViewPosition::BottomCenter);
    auto calls = app.Journal().Calls("MAX", "updateMRecPosition");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["args"],
              (nlohmann::json{{"adUnitId", ads->mrecAdsUnit}, {"position", "BottomCenter"}}));
    EXPECT_EQ(max->MRecPosition(ads->mrecAdsUnit), Partners::MaxAdViewPosition::BottomCenter);

    bool rewarded = false;
    ads->ShowRewardedAd([&] { rewarded = true; });
    ads->ShowBanner();
    ads->ShowMrec();
    ads->HideMrec();
    ads->HideBanner();
    app.RunFrames(120);
    EXPECT_FALSE(rewarded);
}
