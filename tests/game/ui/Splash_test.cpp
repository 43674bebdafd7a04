/*
 * Runs the loading screens and the store review flow with sandbox partners and simulated time,
 * without a fixture level. The splash waits for the privacy policy, then starts analytics, fills
 * its bar in three seconds and loads Gameplay; the other loaders have their own pace and are built
 * by hand in small scenes. The review tests set the store's outcomes and count the calls in the
 * journal. Application comes first in each test, and partners and scenes are set up before
 * anything loads, because the scenes use them from the start.
 */
#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "game/core/GameplayScene.h"
#include "game/core/SaveDataProgress.h"
#include "game/ui/InappReviewManager.h"
#include "game/ui/SplashLoading.h"
#include "monetization/consent/PrivacyPolicyPanel.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/Screen.h"
#include "platform/sandbox/SandboxGameAnalytics.h"
#include "platform/sandbox/SandboxPartners.h"
#include "platform/sandbox/SandboxPlayReview.h"
#include "platform/sandbox/SandboxScenario.h"

#include <gtest/gtest.h>

namespace {

using Monetization::Runtime::Consent::PrivacyPolicyPanel;

// Thirty seconds at 60 frames a second, 1800 frames, as the limit for waits that should end much
// sooner.
constexpr int kFrames = 60 * 30;

// Gives every test its own Application with the sandbox partners installed and the game's scenes
// registered. Nothing is loaded yet, so a test can still set the policy or a saved game first.
struct SplashFixture : ::testing::Test
{
    Engine::Application app;

    void SetUp() override
    {
        Sandbox::InstallAll();
        RegisterGameScenes(app.Scenes());
    }

    Sandbox::SandboxGameAnalytics& GameAnalytics()
    {
        // The cast is to a reference, so any other analytics implementation ends the test with an
        // exception instead of a null pointer.
        return dynamic_cast<Sandbox::SandboxGameAnalytics&>(Partners::Get<Partners::IGameAnalytics>());
    }
    // Looked up on each call because a reloaded splash has a new bar. The object must exist, so
    // this is for use only while the splash is loaded.
    float Bar() { return app.World().Find("LoadingBarFill")->GetComponent<Engine::Image>()->fillAmount(); }
    std::string ActiveScene() { return app.Scenes().GetActiveScene()->name; }
    // Returns the simulated seconds that passed until the scene became active. Running out of
    // frames is recorded as a failure, but the test goes on with the time spent.
    double RunUntilScene(std::string_view name)
    {
        const double from = app.Time().time();
        EXPECT_TRUE(app.RunUntil([&] { return ActiveScene() == name; }, kFrames)) << name;
        return app.Time().time() - from;
    }
};

TEST_F(SplashFixture, AFreshInstallWaitsForThePolicyThenFillsTheBarAndLoadsGameplay)
{
    app.Scenes().LoadNow("Splash");
    auto& panel = PrivacyPolicyPanel::Create();
    // Over three times as long as the bar takes, so a bar that did not wait for the policy would
    // already have loaded Gameplay.
    app.RunFor(10);
    EXPECT_EQ(ActiveScene(), "Splash");
    EXPECT_EQ(Bar(), 0.0f);
    EXPECT_EQ(GameAnalytics().InitializeCount(), 0);

    // Accepting starts analytics within the call; the counts below are read without running a
    // frame.
    panel.Accept();
    EXPECT_EQ(GameAnalytics().InitializeCount(), 1);
    EXPECT_EQ(GameAnalytics().CustomDimension01(), "unknown");
    EXPECT_EQ(GameAnalytics().MaxImpressionSubscriptions(), 1);
    app.RunFor(1.5);
    // 1.5 of 3 seconds is half the bar. One frame adds about 0.0056, so the margin of 0.02 covers
    // some three frames.
    EXPECT_NEAR(Bar(), 0.5f, 0.02f);
    // The helper measures only from here on, so the 1.5 seconds already run are added back.
    const double filled = RunUntilScene("Gameplay") + 1.5;
    EXPECT_NEAR(filled, 3.0, 2.5 / 60) << "the bar fills in its duration; the level follows a frame later";
}

// The first splash is left half way and the scene loaded again. The bar belongs to the scene and
// starts over, while the analytics start and the impression subscription belong to the run and
// must stay at one.
TEST_F(SplashFixture, AReloadedSplashRunsItsBarAgainButStartsGameAnalyticsOnce)
{
    MonetizationPreferences::PrivacyPolicy.Set(true);
    app.Scenes().LoadNow("Splash");
    // Half a second of three is about 0.17 of the bar, clear of the 0.1 asked for.
    app.RunFor(0.5);
    EXPECT_GT(Bar(), 0.1f) << "an accepted policy starts the bar at once";
    ASSERT_TRUE(app.World().Find("ReloadButton")->GetComponent<Engine::Button>()->Press());
    app.Step();
    EXPECT_LT(Bar(), 0.05f) << "the reloaded splash starts its bar from the beginning";
    RunUntilScene("Gameplay");
    EXPECT_EQ(GameAnalytics().InitializeCount(), 1);
    EXPECT_EQ(GameAnalytics().MaxImpressionSubscriptions(), 1) << "each impression is reported once";
}

TEST_F(SplashFixture, TheSavedGameIsInBeforeGameplayChoosesItsLevel)
{
    GameConstants saved;
    saved.selectedLevel = 4;
    // Written with the game's own key and JSON form, so the splash reads it as it would any
    // earlier save.
    app.Store().SetString(SaveDataProgress::kKey, SaveDataProgress::ToJson(saved));
    MonetizationPreferences::PrivacyPolicy.Set(true);
    app.Scenes().LoadNow("Splash");
    // The record is already filled when LoadNow returns, well before Gameplay starts and needs the
    // level.
    EXPECT_EQ(GameConstants::Instance().selectedLevel, 4);
    RunUntilScene("Gameplay");
    app.RunFor(0.5);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameConstants::Instance().selectedLevel, 4);
    // The first progression event carries the level that was really started, which the record
    // alone would not prove.
    EXPECT_EQ(app.Journal().Calls("GameAnalytics", "progression").front()["args"]["progression"], "Level_4");
}

TEST_F(SplashFixture, TheFrameRateLabelIsOneForTheRunAndSetsTheTargetOnce)
{
    // A scene with a second label, to find out which of the two survives.
    app.Scenes().Register("Other", [](Engine::Scene&) {
        auto& o = Engine::CreateGameObject("SecondFps");
        o.AddComponent<FPSDisplay>();
    });
    MonetizationPreferences::PrivacyPolicy.Set(true);
    app.Scenes().LoadNow("Splash");
    // This pointer is kept across the scene change below, which is sound only because the label is
    // not destroyed with the splash.
    FPSDisplay* first = FPSDisplay::instance();
    ASSERT_NE(first, nullptr);
    // 1.4 seconds leave the target at -1 and 0.2 more bring it to 60, so the change falls between
    // 1.4 and 1.6 seconds.
    app.RunFor(1.4);
    EXPECT_EQ(Engine::Screen::Get().targetFrameRate, -1);
    app.RunFor(0.2);
    EXPECT_EQ(Engine::Screen::Get().targetFrameRate, 60);
    EXPECT_EQ(Engine::Screen::Get().vSyncCount, 0);
    app.Scenes().LoadNow("Other");
    // The extra label is looked for one frame later, once its removal has taken effect.
    app.Step();
    EXPECT_EQ(FPSDisplay::instance(), first) << "the label outlives the splash; a second one goes";
    EXPECT_EQ(app.World().Find("SecondFps"), nullptr);
    app.RunFor(3);
    EXPECT_EQ(first->fpsText->text, "FPS: 60.0");
}

TEST(LoadingScreen, FillsInSmallStepsThenCompletesOneSecondAfterItIsFull)
{
    Engine::Application app;
    auto& o = Engine::CreateGameObject("Loading");
    // Kept inactive while the slider and the handler are attached, so the screen does not start
    // before both are there.
    o.SetActive(false);
    auto& screen = o.AddComponent<LoadingScreen>();
    auto& slider = o.AddComponent<Engine::Slider>();
    screen.fillBarSlider = &slider;
    int completed = 0;
    // A negative fullAt means the bar has not been full yet; only the first full frame is
    // recorded.
    double completedAt = 0, fullAt = -1;
    screen.OnLoadingComplete.Subscribe([&] {
        ++completed;
        completedAt = app.Time().time();
    });
    o.SetActive(true);
    float last = 0;
    // The ten-second limit ends the loop if the screen never completes, and the count below then
    // fails.
    while (completed == 0 && app.Time().time() < 10) {
        app.Step();
        const float value = slider.value();
        if (value >= 1 && fullAt < 0) fullAt = app.Time().time();
        // Only values below 1 are measured: steps of 0.01 with a little room for rounding, and
        // none at all in the first quarter second.
        if (value < 1) {
            EXPECT_LE(value - last, 0.0101f) << "small steps only";
            if (app.Time().time() < 0.25) {
                EXPECT_EQ(value, 0.0f);
            }
        }
        last = value;
    }
    ASSERT_EQ(completed, 1);
    // The earliest possible moment: a quarter second of waiting plus 98 steps of a hundredth, 1.23
    // seconds.
    EXPECT_GE(fullAt, 0.25 + 98 * 0.01);
    EXPECT_NEAR(completedAt - fullAt, 1.0, 1.5 / 60);
}

TEST(SmoothLoader, ShowsTheNextSceneLoadingAndSwitchesWhenTheBarIsFull)
{
    Engine::Application app;
    app.Scenes().Register("Loader", [](Engine::Scene&) {
        auto& o = Engine::CreateGameObject("SmoothLoader");
        // Inactive until the bar and the text are assigned, for the same reason as in the test
        // above.
        o.SetActive(false);
        auto& loader = o.AddComponent<SmoothLoader>();
        loader.progressBar = &o.AddComponent<Engine::Slider>();
        loader.m_LoadingText = &o.AddComponent<Engine::Text>();
        o.SetActive(true);
    });
    app.Scenes().Register("Next", [](Engine::Scene&) {});
    app.Scenes().LoadNow("Loader");
    std::vector<std::string> texts;
    ASSERT_TRUE(app.RunUntil(
        [&] {
            // The condition runs once a frame and so doubles as a recorder of the label. The next
            // scene has no text, hence the null check.
            if (auto* text = Engine::FindFirst<Engine::Text>(); text && !text->text.empty()) texts.push_back(text->text);
            return app.Scenes().GetActiveScene()->name == "Next";
        },
        kFrames));
    // A full bar at half a bar a second takes 1 / 0.5 = 2 seconds, even though the next scene is
    // empty.
    EXPECT_GE(app.Time().time(), 2.0) << "at most half the bar a second, however fast the load";
    ASSERT_GT(texts.size(), 100u);
    EXPECT_EQ(texts.front(), "0%");
    int last = 0;
    for (const auto& text : texts) {
        ASSERT_EQ(text.back(), '%');
        // stoi stops at the percent sign, so "57%" gives 57. The number may stand still but must
        // not fall.
        const int percent = std::stoi(text);
        EXPECT_GE(percent, last);
        last = percent;
    }
    // 99 is accepted because the last label seen may come just before the bar is full.
    EXPECT_GE(last, 99);
}

TEST(LOADER, LoadsTheSecondSceneOfTheBuild)
{
    Engine::Application app;
    // The loader is given no scene name, so Second is reached by its place in the order of
    // registration.
    app.Scenes().Register("First", [](Engine::Scene&) { Engine::CreateGameObject("Loader").AddComponent<LOADER>(); });
    app.Scenes().Register("Second", [](Engine::Scene&) {});
    app.Scenes().LoadNow("First");
    app.RunFrames(2);
    EXPECT_EQ(app.Scenes().GetActiveScene()->name, "Second");
}

// One rating and the store's answers to it. The two counts say how far the flow gets: a failed
// request stops before the launch, and the panel closes only if both steps succeed.
struct ReviewCase
{
    int stars;
    const char* requestOutcome;
    const char* launchOutcome;
    const char* designEvent;
    int requests, launches;
    bool panelClosed;
};

// Below three stars the store is never called and a cancelled rating is reported. From three stars
// on a review is requested and then launched; a network error gives one request and no launch, a
// launch error one of each, and in both the panel stays.
TEST(InappReviewManager, ThreeStarsOrMoreGoThroughTheStoreReviewAndFailuresLeaveThePanelUp)
{
    const ReviewCase cases[] = {
        {0, "ok", "ok", "inappReview:ratingCanceled:1", 0, 0, false},
        {2, "ok", "ok", "inappReview:ratingCanceled:1", 0, 0, false},
        {3, "ok", "ok", "inappReview:Rated_3plus:1", 1, 1, true},
        {5, "networkError", "ok", "inappReview:Rated_3plus:1", 1, 0, false},
        {4, "ok", "internalError", "inappReview:Rated_3plus:1", 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stars << " stars, " << c.requestOutcome << ", " << c.launchOutcome);
        // A new application for each case gives an empty journal, so the calls counted below
        // belong to this rating alone.
        Engine::Application app;
        // Set before InstallAll, so the partners installed for this case follow its outcomes.
        Sandbox::SetCurrentScenario(Sandbox::Scenario(
            nlohmann::json{{"PlayReview", {{"requestOutcome", c.requestOutcome}, {"launchOutcome", c.launchOutcome}}}},
            nlohmann::json::object(), 3));
        Sandbox::InstallAll();
        auto& panel = Engine::CreateGameObject("RatingPanel");
        auto& review = panel.AddComponent<InappReviewManager>();
        review.panel = &panel;
        for (int i = 0; i < 5; ++i) {
            auto& star = Engine::CreateGameObject("Star", &panel);
            // Starts with every other star lit, so RateGame has to darken some as well as light
            // others. With two stars, the second must come on and the third and fifth go out.
            star.SetActive(i % 2 == 0);
            review.yellowStars.emplace_back(&star);
        }
        review.RateGame(c.stars);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(review.yellowStars[i]->activeSelf(), i < c.stars) << i;
        // The event is sent by the rating itself, before any time passes and whatever the store
        // answers later.
        const auto design = app.Journal().Calls("GameAnalytics", "design");
        ASSERT_EQ(design.size(), 1u);
        EXPECT_EQ(design[0]["args"]["event"], c.designEvent);

        app.RunFor(1.5);
        EXPECT_TRUE(panel.activeSelf()) << "the panel stays up while the store works";
        app.RunFor(2);
        EXPECT_EQ(app.Journal().Calls("PlayReview", "requestReviewFlow").size(), static_cast<std::size_t>(c.requests));
        EXPECT_EQ(app.Journal().Calls("PlayReview", "launchReviewFlow").size(), static_cast<std::size_t>(c.launches));
        EXPECT_EQ(!panel.activeSelf(), c.panelClosed);
        // The review ticket is dropped in every case, also when the launch fails.
        EXPECT_FALSE(review._playReviewInfo.has_value());
    }
}

TEST(SandboxPlayReview, ATicketIsGoodForOneLaunch)
{
    Engine::Application app;
    Sandbox::SandboxPlayReview::Options options;
    // Without jitter each answer takes exactly the latency, so running that long is enough for a
    // request to finish.
    options.latencyJitter = 0;
    Sandbox::SandboxPlayReview store(options);
    auto request = store.RequestReviewFlow();
    EXPECT_FALSE(request->IsDone());
    app.RunFor(options.latency);
    ASSERT_TRUE(request->IsDone());
    ASSERT_EQ(request->Error(), Partners::ReviewErrorCode::NoError);
    // Both launches use the same ticket before any time passes. The first uses it up, so the
    // second is refused even though the first has not finished yet.
    auto first = store.LaunchReviewFlow(request->GetResult());
    auto second = store.LaunchReviewFlow(request->GetResult());
    // A ticket the store never handed out is refused in the same way as a used one.
    auto forged = store.LaunchReviewFlow({12345});
    app.RunFor(options.latency);
    EXPECT_EQ(first->Error(), Partners::ReviewErrorCode::NoError);
    EXPECT_EQ(second->Error(), Partners::ReviewErrorCode::InvalidRequest);
    EXPECT_EQ(forged->Error(), Partners::ReviewErrorCode::InvalidRequest);
    // Refused launches finish after the latency too and are journalled like the accepted one,
    // which makes three.
    EXPECT_EQ(app.Journal().Calls("PlayReview", "launchReviewFlowCompleted").size(), 3u);
}

} // namespace
