// The sandbox MAX and AdMob SDKs: callbacks on their own thread at deterministic virtual
// times, load outcomes and error codes, the full-screen overlay, banners, revenue, every
// fault knob, and teardown with callbacks still pending.
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/sandbox/SandboxAdmob.h"
#include "platform/sandbox/SandboxMaxSdk.h"
#include "platform/sandbox/SandboxReachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using Partners::MaxAdFormat;
using Sandbox::AdKind;
using Sandbox::AdNetworkKnobs;
using Sandbox::AdOverlayNames;
using Sandbox::SandboxAdmob;
using Sandbox::SandboxMaxSdk;

/// What the SDKs reported, in order, with one name per kind of callback for both networks.
struct Recorder
{
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<int> onMainThread = 0;
    std::thread::id mainThread = std::this_thread::get_id();

    void Add(std::string event)
    {
        if (std::this_thread::get_id() == mainThread) ++onMainThread;
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> Get()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    bool Has(const std::string& event)
    {
        auto all = Get();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    std::size_t Count(const std::string& event)
    {
        auto all = Get();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), event));
    }
    void Clear()
    {
        std::lock_guard lock(mutex);
        events.clear();
    }
};

/// Knobs without chance or jitter, so a test knows when each callback comes.
AdNetworkKnobs Quiet()
{
    AdNetworkKnobs k;
    k.latencyJitter = 0;
    k.initLatency = 0.5;
    k.clickRate = 0;
    k.rewardedCompletionRate = 1;
    for (auto kind : Sandbox::kAdKinds) {
        k[kind].fillRate = 1;
        k[kind].loadLatency = 0.5;
    }
    k[AdKind::Rewarded].duration = 3;
    k[AdKind::Interstitial].closeDelay = 2;
    k[AdKind::Banner].refreshSeconds = 5;
    return k;
}

void Listen(SandboxMaxSdk& max, MaxAdFormat format, Recorder& r)
{
    auto& e = max.Events(format);
    e.loaded.Subscribe([&r](const std::string&, const Partners::MaxAdInfo&) { r.Add("loaded"); });
    e.loadFailed.Subscribe(
        [&r](const std::string&, const Partners::MaxErrorInfo& error) { r.Add("loadFailed:" + std::to_string(error.code)); });
    e.displayed.Subscribe([&r](const std::string&, const Partners::MaxAdInfo&) { r.Add("displayed"); });
    e.displayFailed.Subscribe([&r](const std::string&, const Partners::MaxErrorInfo& error, const Partners::MaxAdInfo&) {
        r.Add("displayFailed:" + std::to_string(error.code));
    });
    e.hidden.Subscribe([&r](const std::string&, const Partners::MaxAdInfo&) { r.Add("hidden"); });
    e.revenuePaid.Subscribe([&r](const std::string&, const Partners::MaxAdInfo&) { r.Add("paid"); });
    e.receivedReward.Subscribe(
        [&r](const std::string&, const Partners::MaxReward&, const Partners::MaxAdInfo&) { r.Add("reward"); });
}

/// Starts MAX and waits for it.
void Start(Engine::Application& app, SandboxMaxSdk& max)
{
    std::atomic<bool> ready = false;
    auto id = max.sdkInitialized.Subscribe([&](const Partners::MaxSdkConfiguration&) { ready = true; });
    max.InitializeSdk();
    ASSERT_TRUE(app.RunUntil([&] { return ready.load(); }, 120));
    max.sdkInitialized.Unsubscribe(id);
}

void Listen(Partners::IAdmobFullScreenAd& ad, Recorder& r)
{
    ad.opened.Subscribe([&r] { r.Add("displayed"); });
    ad.paid.Subscribe([&r](const Partners::AdmobAdValue&) { r.Add("paid"); });
    ad.closed.Subscribe([&r] { r.Add("hidden"); });
    ad.failedToShow.Subscribe(
        [&r](const Partners::AdmobAdError& error) { r.Add("displayFailed:" + std::to_string(error.code)); });
}

/// Loads one AdMob ad of `kind` and waits for the result.
std::shared_ptr<Partners::IAdmobFullScreenAd> LoadAdmob(Engine::Application& app, SandboxAdmob& admob, AdKind kind,
                                                       std::string unit = "admob-unit")
{
    std::shared_ptr<Partners::IAdmobFullScreenAd> loaded;
    std::atomic<bool> done = false;
    auto onLoaded = [&](std::shared_ptr<Partners::IAdmobFullScreenAd> ad, std::optional<Partners::AdmobAdError>) {
        loaded = std::move(ad);
        done = true;
    };
    if (kind == AdKind::Rewarded)
        admob.LoadRewarded(unit, {}, onLoaded);
    else if (kind == AdKind::AppOpen)
        admob.LoadAppOpen(unit, {}, onLoaded);
    else
        admob.LoadInterstitial(unit, {}, onLoaded);
    EXPECT_TRUE(app.RunUntil([&] { return done.load(); }, 240));
    return loaded;
}

Engine::Button* CloseButton(Engine::GameObject* overlay)
{
    if (!overlay) return nullptr;
    auto* o = overlay->Find(AdOverlayNames::kCloseButton);
    return o ? o->GetComponent<Engine::Button>() : nullptr;
}

/// One network behind the same few steps, so a table can run a case on both.
struct Network
{
    std::string name;
    std::function<void(Engine::Application&, const AdNetworkKnobs&, Recorder&)> setUp;
    std::function<void(Engine::Application&, AdKind)> loadAndShow;
    std::function<Engine::GameObject*()> overlay;
    std::function<void()> tearDown;
};

std::vector<Network> BothNetworks()
{
    auto max = std::make_shared<std::shared_ptr<SandboxMaxSdk>>();
    auto admob = std::make_shared<std::shared_ptr<SandboxAdmob>>();
    auto held = std::make_shared<std::shared_ptr<Partners::IAdmobFullScreenAd>>();
    auto recorder = std::make_shared<Recorder*>();
    Network m{"MAX",
              [max](Engine::Application& app, const AdNetworkKnobs& k, Recorder& r) {
                  *max = std::make_shared<SandboxMaxSdk>(SandboxMaxSdk::Options{k, {}});
                  for (auto f : {MaxAdFormat::Interstitial, MaxAdFormat::Rewarded}) Listen(**max, f, r);
                  Start(app, **max);
              },
              [max](Engine::Application& app, AdKind kind) {
                  const auto format = kind == AdKind::Rewarded ? MaxAdFormat::Rewarded : MaxAdFormat::Interstitial;
                  (*max)->LoadAd(format, "max-unit");
                  ASSERT_TRUE(app.RunUntil([&] { return (*max)->IsAdReady(format, "max-unit"); }, 120));
                  (*max)->ShowAd(format, "max-unit", "test", "");
              },
              [max] { return (*max)->VisibleAd(); }, [max] { max->reset(); }};
    Network a{"AdMob",
              [admob, recorder](Engine::Application&, const AdNetworkKnobs& k, Recorder& r) {
                  *admob = std::make_shared<SandboxAdmob>(k);
                  *recorder = &r;
              },
              [admob, held, recorder](Engine::Application& app, AdKind kind) {
                  *held = LoadAdmob(app, **admob, kind);
                  ASSERT_TRUE(*held);
                  Listen(**held, **recorder);
                  if (kind == AdKind::Rewarded)
                      (*held)->Show([r = *recorder](const Partners::AdmobReward&) { r->Add("reward"); });
                  else
                      (*held)->Show();
              },
              [admob] { return (*admob)->VisibleAd(); },
              [admob, held] {
                  held->reset();
                  admob->reset();
              }};
    return {m, a};
}

TEST(SandboxAds, TheSameSeedGivesTheSameOutcomesAndTheGamesDrawsStayUntouched)
{
    auto run = [](std::uint64_t seed) {
        Engine::Application app;
        const auto gameDraws = app.Random();
        AdNetworkKnobs k;
        k.seed = seed;
        k[AdKind::Interstitial].fillRate = 0.5;
        SandboxMaxSdk max(SandboxMaxSdk::Options{k, {}});
        std::vector<std::string> outcomes;
        std::mutex mutex;
        std::atomic<int> done = 0;
        max.Events(MaxAdFormat::Interstitial).loaded.Subscribe([&](const std::string&, const Partners::MaxAdInfo& info) {
            std::lock_guard lock(mutex);
            outcomes.push_back(info.networkName + "/" + info.revenuePrecision);
            ++done;
        });
        max.Events(MaxAdFormat::Interstitial).loadFailed.Subscribe(
            [&](const std::string&, const Partners::MaxErrorInfo& error) {
                std::lock_guard lock(mutex);
                outcomes.push_back(std::to_string(error.code));
                ++done;
            });
        Start(app, max);
        for (int i = 0; i < 16; ++i) {
            max.LoadAd(MaxAdFormat::Interstitial, "unit-" + std::to_string(i));
            EXPECT_TRUE(app.RunUntil([&] { return done.load() == i + 1; }, 240));
            std::lock_guard lock(mutex);
            outcomes.back() += "@" + std::to_string(app.Time().realtime());
        }
        EXPECT_EQ(app.Random(), gameDraws) << "the game's generator was drawn from";
        return outcomes;
    };
    const auto first = run(7);
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
    const auto fills = std::count_if(first.begin(), first.end(), [](const auto& o) { return o[0] != '2'; });
    EXPECT_GT(fills, 2);
    EXPECT_LT(fills, 14) << "about half the loads fill";
}

TEST(SandboxAds, LoadsFailWithEachNetworksCodeAndArriveAfterTheirLatencyOnTheSdkThread)
{
    const struct
    {
        std::string name;
        bool offline;
        bool startMax;
        int maxCode;
        int admobCode;
    } cases[] = {
        {"no fill", false, true, 204, 3},
        {"offline", true, true, -1009, 2},
        {"MAX not started", false, false, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Application app;
        auto k = Quiet();
        if (!c.offline) k[AdKind::Interstitial].fillRate = 0;
        Engine::Platform::Get().internetReachability =
            c.offline ? Engine::NetworkReachability::NotReachable
                      : Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
        SandboxMaxSdk max(SandboxMaxSdk::Options{k, {}});
        SandboxAdmob admob(k);
        Recorder r;
        Listen(max, MaxAdFormat::Interstitial, r);
        if (c.startMax) Start(app, max);
        max.LoadAd(MaxAdFormat::Interstitial, "max-unit");
        std::optional<Partners::AdmobAdError> admobError;
        std::atomic<bool> admobDone = false;
        admob.LoadInterstitial("admob-unit", {}, [&](auto ad, auto error) {
            EXPECT_FALSE(ad);
            admobError = error;
            r.Add("admob");
            admobDone = true;
        });
        app.RunFor(0.45);
        EXPECT_TRUE(r.Get().empty()) << "before the 0.5 s latency";
        ASSERT_TRUE(app.RunUntil([&] { return admobDone.load(); }, 10));
        EXPECT_EQ(r.Get(), (std::vector<std::string>{"loadFailed:" + std::to_string(c.maxCode), "admob"}));
        if (c.admobCode >= 0) {
            ASSERT_TRUE(admobError);
            EXPECT_EQ(admobError->code, c.admobCode);
        }
        EXPECT_EQ(r.onMainThread, 0);
    }
}

TEST(SandboxAds, AShowFromTheSdkThreadFailsAndEventsMayBeAskedForOnTheMainThread)
{
    Engine::Application app;
    SandboxMaxSdk max(SandboxMaxSdk::Options{Quiet(), {}});
    Recorder r;
    Listen(max, MaxAdFormat::Rewarded, r);
    auto showAtOnce = max.Events(MaxAdFormat::Rewarded).loaded.Subscribe(
        [&](const std::string& unit, const Partners::MaxAdInfo&) { max.ShowAd(MaxAdFormat::Rewarded, unit, "", ""); });
    Start(app, max);
    max.LoadAd(MaxAdFormat::Rewarded, "unit");
    ASSERT_TRUE(app.RunUntil([&] { return r.Get().size() == 2; }, 120));
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded", "displayFailed:-4205"}));
    EXPECT_EQ(Sandbox::VisibleAdOverlay(), nullptr);
    EXPECT_EQ(app.Journal().Calls("MAX", "misuse").size(), 1u);
    max.Events(MaxAdFormat::Rewarded).loaded.Unsubscribe(showAtOnce);

    r.Clear();
    max.SetInvokeEventsOnMainThread(true);
    max.LoadAd(MaxAdFormat::Rewarded, "other");
    ASSERT_TRUE(app.RunUntil([&] { return r.Has("loaded"); }, 120));
    EXPECT_EQ(r.onMainThread, 1);
}

TEST(SandboxAds, ARewardedVideoClosedBeforeItsCountdownEndsPaysNothingAndAfterItPaysOnce)
{
    const struct
    {
        double closeAfter;
        std::vector<std::string> events;
    } cases[] = {
        {1.0, {"displayed", "paid", "hidden"}},
        {3.5, {"displayed", "paid", "reward", "hidden"}},
    };
    for (auto network : BothNetworks())
        for (const auto& c : cases) {
            SCOPED_TRACE(network.name + " closed after " + std::to_string(c.closeAfter));
            Engine::Application app;
            Recorder r;
            network.setUp(app, Quiet(), r);
            network.loadAndShow(app, AdKind::Rewarded);
            auto* overlay = network.overlay();
            ASSERT_NE(overlay, nullptr);
            EXPECT_EQ(overlay->name(), network.name == "MAX" ? AdOverlayNames::kMax : AdOverlayNames::kAdmob);
            EXPECT_EQ(Sandbox::VisibleAdOverlay(), overlay);
            auto view = Sandbox::DescribeAdOverlay(*overlay);
            ASSERT_TRUE(view);
            EXPECT_EQ(view->countdown, "Reward in 3");
            EXPECT_TRUE(view->closeInteractable) << "a rewarded video may be closed at once";
            auto state = Sandbox::VisibleAdState();
            ASSERT_TRUE(state);
            EXPECT_EQ(state->network, network.name);
            EXPECT_EQ(state->kind, AdKind::Rewarded);
            EXPECT_NEAR(state->secondsLeft, 3, 1e-9);
            app.RunFor(c.closeAfter);
            ASSERT_EQ(network.overlay(), overlay);
            ASSERT_TRUE(CloseButton(overlay)->Press());
            app.RunFor(0.2);
            EXPECT_EQ(network.overlay(), nullptr);
            EXPECT_EQ(Sandbox::VisibleAdOverlay(), nullptr);
            auto events = r.Get();
            events.erase(std::remove(events.begin(), events.end(), "loaded"), events.end());
            EXPECT_EQ(events, c.events);
            EXPECT_EQ(app.Journal().Calls(network.name, "rewardForfeited").size(), c.closeAfter < 3 ? 1u : 0u);
            network.tearDown();
        }
}

/// A game component: counts its frames and notes the application's notices.
class GameSide : public Engine::Component
{
public:
    int updates = 0;
    std::vector<std::string> notices;
    void Update() override { ++updates; }
    void OnApplicationFocus(bool focus) override { notices.push_back(focus ? "Focus" : "Blur"); }
    void OnApplicationPause(bool paused) override { notices.push_back(paused ? "Pause" : "Resume"); }
};

// A full-screen ad covers the game as a device's ad activity does: from its display to its
// close the engine has lost focus and is paused, no game frame runs and game time stands
// still, while the ad's countdown, its callbacks and its close button go on; in virtual time
// each frame goes straight to the ad's next change (a second of its countdown), not by steps.
TEST(SandboxAds, AFullScreenAdPausesTheGameFromDisplayToCloseWhileItsCountdownGoesOn)
{
    const struct
    {
        AdKind kind;
        int seconds; // Quiet(): the interstitial's close delay, the video's length
        std::vector<std::string> countdown;
        std::vector<std::string> events;
    } cases[] = {
        {AdKind::Interstitial, 2, {"Close in 2", "Close in 1", ""}, {"displayed", "paid"}},
        {AdKind::Rewarded, 3, {"Reward in 3", "Reward in 2", "Reward in 1", "Reward earned"}, {"displayed", "paid", "reward"}},
    };
    for (auto network : BothNetworks())
        for (const auto& c : cases) {
            SCOPED_TRACE(network.name + " " + std::string(Sandbox::KnobPrefix(c.kind)));
            Engine::Application app;
            Recorder r;
            network.setUp(app, Quiet(), r);
            auto& game = Engine::CreateGameObject("game").AddComponent<GameSide>();
            app.Step();
            network.loadAndShow(app, c.kind);
            ASSERT_NE(network.overlay(), nullptr);
            EXPECT_TRUE(app.isPaused());
            EXPECT_FALSE(app.isFocused());
            r.Clear();
            game.updates = 0;
            const double gameTime = app.Time().time(), shownAt = app.Time().realtime();
            std::vector<std::string> countdown{Sandbox::DescribeAdOverlay(*network.overlay())->countdown};
            int frames = 0;
            auto done = [&] {
                auto state = Sandbox::VisibleAdState();
                return state && (c.kind == AdKind::Rewarded ? state->rewardEarned : state->closeInteractable);
            };
            while (!done() && frames < 60 * 10) {
                app.Step();
                ++frames;
                const auto text = Sandbox::DescribeAdOverlay(*network.overlay())->countdown;
                if (text != countdown.back()) countdown.push_back(text);
            }
            app.Step(); // the callbacks of the last change, on the SDK's thread
            EXPECT_EQ(countdown, c.countdown);
            // One short step hands over the display callbacks, then one frame a second.
            EXPECT_EQ(frames, c.seconds + 1);
            EXPECT_NEAR(app.Time().realtime() - shownAt, c.seconds + 1.0 / 60, 1e-6);
            EXPECT_EQ(app.Time().time(), gameTime) << "game time stands still behind the ad";
            EXPECT_EQ(game.updates, 0) << "no game frame behind the ad";
            EXPECT_EQ(r.Get(), c.events);
            EXPECT_TRUE(app.isPaused());

            ASSERT_TRUE(CloseButton(network.overlay())->Press());
            EXPECT_FALSE(app.isPaused());
            EXPECT_TRUE(app.isFocused());
            app.Step();
            EXPECT_EQ(game.updates, 1);
            EXPECT_GT(app.Time().time(), gameTime);
            EXPECT_EQ(game.notices, (std::vector<std::string>{"Blur", "Pause", "Resume", "Focus"}));
            network.tearDown();
        }
}

TEST(SandboxAds, AnInterstitialsCloseButtonWorksOnlyAfterItsDelay)
{
    Engine::Application app;
    SandboxMaxSdk max(SandboxMaxSdk::Options{Quiet(), {}});
    Recorder r;
    Listen(max, MaxAdFormat::Interstitial, r);
    Start(app, max);
    max.LoadAd(MaxAdFormat::Interstitial, "unit");
    ASSERT_TRUE(app.RunUntil([&] { return max.IsAdReady(MaxAdFormat::Interstitial, "unit"); }, 120));
    max.ShowAd(MaxAdFormat::Interstitial, "unit", "level_end", "");
    EXPECT_FALSE(max.IsAdReady(MaxAdFormat::Interstitial, "unit")) << "a shown ad is used up";
    app.RunFor(1.0);
    EXPECT_EQ(Sandbox::DescribeAdOverlay(*max.VisibleAd())->countdown, "Close in 1");
    EXPECT_FALSE(CloseButton(max.VisibleAd())->Press());
    app.RunFor(1.1);
    EXPECT_TRUE(Sandbox::DescribeAdOverlay(*max.VisibleAd())->closeInteractable);
    EXPECT_TRUE(CloseButton(max.VisibleAd())->Press());
    app.RunFor(0.1);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded", "displayed", "paid", "hidden"}));
    const auto shown = app.Journal().Calls("MAX", "onAdDisplayed");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["args"]["placement"], "level_end");
}

TEST(SandboxAds, AShowWhileAnotherFullScreenAdIsUpFailsOnEitherNetwork)
{
    Engine::Application app;
    SandboxMaxSdk max(SandboxMaxSdk::Options{Quiet(), {}});
    SandboxAdmob admob(Quiet());
    Recorder r;
    Recorder onAdmob; // the two SDK threads keep no order between them
    Listen(max, MaxAdFormat::Interstitial, r);
    Listen(max, MaxAdFormat::Rewarded, r);
    Start(app, max);
    max.ShowAd(MaxAdFormat::Rewarded, "nothing-loaded", "", "");
    auto ad = LoadAdmob(app, admob, AdKind::Interstitial);
    ASSERT_TRUE(ad);
    Listen(*ad, onAdmob);
    max.LoadAd(MaxAdFormat::Rewarded, "unit");
    ASSERT_TRUE(app.RunUntil([&] { return max.IsAdReady(MaxAdFormat::Rewarded, "unit"); }, 120));
    ad->Show();
    max.ShowAd(MaxAdFormat::Rewarded, "unit", "", "");
    app.RunFor(0.1);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"displayFailed:-24", "loaded", "displayFailed:-23"}));
    EXPECT_EQ(onAdmob.Get(), (std::vector<std::string>{"displayed", "paid"}));
    EXPECT_TRUE(max.IsAdReady(MaxAdFormat::Rewarded, "unit")) << "a refused show keeps the ad";
    ad->Show();
    app.RunFor(0.1);
    EXPECT_EQ(onAdmob.Get().back(), "displayFailed:1") << "an AdMob ad shows once";
    auto second = LoadAdmob(app, admob, AdKind::Interstitial);
    ASSERT_TRUE(second);
    Recorder onSecond;
    Listen(*second, onSecond);
    second->Show();
    app.RunFor(0.1);
    EXPECT_EQ(onSecond.Get(), (std::vector<std::string>{"displayFailed:4"}));
    EXPECT_TRUE(second->CanShowAd()) << "a show refused while another ad is up keeps the AdMob ad";
    app.RunFor(2);
    CloseButton(admob.VisibleAd())->Press();
    app.RunFor(0.1);
    r.Clear();
    max.ShowAd(MaxAdFormat::Rewarded, "unit", "", "");
    app.RunFor(0.1);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"displayed", "paid"}));
}

TEST(SandboxAds, EachRewardAndCloseFaultShowsInTheCallbacks)
{
    const struct
    {
        std::string knob;
        std::vector<std::string> events;
    } cases[] = {
        {"duplicateHiddenRate", {"displayed", "paid", "reward", "hidden", "hidden"}},
        {"duplicateRewardRate", {"displayed", "paid", "reward", "reward", "hidden"}},
        {"rewardAfterHiddenRate", {"displayed", "paid", "hidden", "reward"}},
        {"noRewardRate", {"displayed", "paid", "hidden"}},
        {"alreadyShowingRate", {"displayFailed:*"}},
        {"rewarded.showFailureRate", {"displayFailed:*"}},
        {"rewardedCompletionRate=0", {"displayed", "paid", "hidden"}},
    };
    for (auto network : BothNetworks())
        for (const auto& c : cases) {
            SCOPED_TRACE(network.name + " " + c.knob);
            Engine::Application app;
            auto k = Quiet();
            if (c.knob == "duplicateHiddenRate") k.duplicateHiddenRate = 1;
            if (c.knob == "duplicateRewardRate") k.duplicateRewardRate = 1;
            if (c.knob == "rewardAfterHiddenRate") k.rewardAfterHiddenRate = 1;
            if (c.knob == "noRewardRate") k.noRewardRate = 1;
            if (c.knob == "alreadyShowingRate") k.alreadyShowingRate = 1;
            if (c.knob == "rewarded.showFailureRate") k[AdKind::Rewarded].showFailureRate = 1;
            if (c.knob == "rewardedCompletionRate=0") k.rewardedCompletionRate = 0;
            Recorder r;
            network.setUp(app, k, r);
            network.loadAndShow(app, AdKind::Rewarded);
            app.RunFor(3.2);
            if (auto* button = CloseButton(network.overlay())) button->Press();
            app.RunFor(0.2);
            auto events = r.Get();
            events.erase(std::remove(events.begin(), events.end(), "loaded"), events.end());
            if (!events.empty() && events[0].starts_with("displayFailed:")) events[0] = "displayFailed:*";
            EXPECT_EQ(events, c.events);
            EXPECT_EQ(network.overlay(), nullptr);
            network.tearDown();
        }
}

TEST(SandboxAds, CallbacksWaitWhileTheAppIsInTheBackground)
{
    Engine::Application app;
    auto k = Quiet();
    k.holdCallbacksWhileBackgrounded = true;
    SandboxMaxSdk max(SandboxMaxSdk::Options{k, {}});
    Recorder r;
    Listen(max, MaxAdFormat::Interstitial, r);
    Start(app, max);
    max.LoadAd(MaxAdFormat::Interstitial, "unit");
    app.SetPaused(true);
    app.RunFor(3);
    EXPECT_TRUE(r.Get().empty());
    EXPECT_EQ(max.PendingCallbacks(), 1u);
    app.SetPaused(false);
    app.Step();
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded"}));
}

TEST(SandboxAds, AForegroundRightAfterAFullScreenCloseGoesThroughTheEngineAndAdmobsNotifier)
{
    for (double backgroundSeconds : {0.0, 2.0}) {
        SCOPED_TRACE(backgroundSeconds);
        Engine::Application app;
        auto k = Quiet();
        k.foregroundAfterCloseRate = 1;
        k.backgroundSeconds = backgroundSeconds;
        SandboxMaxSdk max(SandboxMaxSdk::Options{k, {}});
        SandboxAdmob admob(Quiet());
        Recorder r;
        Listen(max, MaxAdFormat::Interstitial, r);
        admob.appStateChanged.Subscribe([&](Partners::AdmobAppState state) {
            r.Add(state == Partners::AdmobAppState::Foreground ? "Foreground" : "Background");
        });
        std::vector<bool> focus;
        app.focusChanged().Subscribe([&](bool hasFocus) { focus.push_back(hasFocus); });
        Start(app, max);
        max.LoadAd(MaxAdFormat::Interstitial, "unit");
        ASSERT_TRUE(app.RunUntil([&] { return max.IsAdReady(MaxAdFormat::Interstitial, "unit"); }, 120));
        max.ShowAd(MaxAdFormat::Interstitial, "unit", "", "");
        app.RunFor(2.1);
        ASSERT_TRUE(CloseButton(max.VisibleAd())->Press());
        app.RunFor(0.1);
        EXPECT_EQ(app.isPaused(), backgroundSeconds > 0);
        app.RunFor(backgroundSeconds + 0.1);
        EXPECT_FALSE(app.isPaused());
        EXPECT_TRUE(app.isFocused());
        // The ad's own display takes the focus first, and gives it back at its close.
        EXPECT_EQ(focus, (std::vector<bool>{false, true, false, true}));
        EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded", "displayed", "paid", "Background", "hidden", "Foreground",
                                                     "Background", "Foreground"}));
    }
}

TEST(SandboxAds, AdmobReportsAPauseAloneOnItsThreadAtTheNextFrameAndNothingForOneBetweenFrames)
{
    Engine::Application app;
    SandboxAdmob admob(Quiet());
    Recorder r;
    admob.appStateChanged.Subscribe([&](Partners::AdmobAppState state) {
        r.Add(state == Partners::AdmobAppState::Foreground ? "Foreground" : "Background");
    });
    app.RunFor(1);
    EXPECT_TRUE(r.Get().empty());
    app.SetPaused(true);
    EXPECT_TRUE(r.Get().empty()) << "a pause is seen by the next frame";
    app.Step();
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"Background"}));
    app.RunFor(1);
    app.SetPaused(false);
    app.Step();
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"Background", "Foreground"}));
    // Paused and resumed between two frames: no frame saw it.
    app.SetPaused(true);
    app.SetPaused(false);
    app.RunFor(1);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"Background", "Foreground"}));
    EXPECT_EQ(r.onMainThread.load(), 0);
}

TEST(SandboxAds, BannersLoadOnCreatePayOncePerCreativeOnScreenAndRefreshOnlyWhileShown)
{
    Engine::Application app;
    SandboxMaxSdk max(SandboxMaxSdk::Options{Quiet(), {}});
    Recorder r;
    Listen(max, MaxAdFormat::Banner, r);
    Start(app, max);
    max.CreateAdView(MaxAdFormat::Banner, "banner", Partners::MaxAdViewPosition::BottomCenter);
    app.RunFor(1);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded"})) << "not paid while hidden";
    max.ShowAdView(MaxAdFormat::Banner, "banner");
    max.ShowAdView(MaxAdFormat::Banner, "banner");
    app.RunFor(0.1);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded", "paid"}));
    app.RunFor(5.5);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded", "paid", "loaded", "paid"})) << "one auto-refresh";
    max.HideAdView(MaxAdFormat::Banner, "banner");
    app.RunFor(12);
    EXPECT_EQ(r.Count("loaded"), 2u) << "no refresh while hidden";
    max.StopAdViewAutoRefresh(MaxAdFormat::Banner, "banner");
    max.ShowAdView(MaxAdFormat::Banner, "banner");
    app.RunFor(12);
    EXPECT_EQ(r.Count("loaded"), 2u) << "no refresh with auto-refresh off";
    EXPECT_EQ(r.Count("paid"), 2u) << "the same creative shown again pays nothing";
    max.UpdateAdViewPosition(MaxAdFormat::Banner, "banner", Partners::MaxAdViewPosition::TopCenter);
    EXPECT_EQ(max.AdView(MaxAdFormat::Banner, "banner")->position, Partners::MaxAdViewPosition::TopCenter);
}

TEST(SandboxAds, AViewDestroyedWhileLoadingStaysSilentUnlessTheFaultIsOn)
{
    for (double rate : {0.0, 1.0}) {
        SCOPED_TRACE(rate);
        Engine::Application app;
        auto k = Quiet();
        k.callbackAfterDestroyRate = rate;
        SandboxMaxSdk max(SandboxMaxSdk::Options{k, {}});
        SandboxAdmob admob(k);
        Recorder r;
        Listen(max, MaxAdFormat::MRec, r);
        Start(app, max);
        max.CreateAdView(MaxAdFormat::MRec, "mrec", Partners::MaxAdViewPosition::Centered);
        max.DestroyAdView(MaxAdFormat::MRec, "mrec");
        EXPECT_FALSE(max.AdView(MaxAdFormat::MRec, "mrec"));
        auto view = admob.CreateBannerView("admob-banner", Partners::AdmobAdSize::Banner(), Partners::AdmobAdPosition::Bottom);
        view->loaded.Subscribe([&] { r.Add("admob loaded"); });
        view->paid.Subscribe([&](const Partners::AdmobAdValue&) { r.Add("admob paid"); });
        view->LoadAd({});
        view->Destroy();
        app.RunFor(1);
        if (rate == 0)
            EXPECT_TRUE(r.Get().empty());
        else
            EXPECT_EQ(r.Get(), (std::vector<std::string>{"loaded", "admob loaded"})) << "loaded, but never paid";
        EXPECT_EQ(app.Journal().Calls("MAX", "fault").size() + app.Journal().Calls("AdMob", "fault").size(),
                  rate == 0 ? 0u : 2u);
    }
}

TEST(SandboxAds, RevenueComesFromEachFormatsEcpmRangeInTheNetworksOwnForm)
{
    Engine::Application app;
    auto k = Quiet();
    k.currency = "EUR";
    SandboxMaxSdk max(SandboxMaxSdk::Options{Quiet(), {}});
    SandboxAdmob admob(k);
    std::vector<Partners::MaxAdInfo> maxPaid;
    std::vector<Partners::AdmobAdValue> admobPaid;
    std::mutex mutex;
    max.Events(MaxAdFormat::Rewarded).revenuePaid.Subscribe([&](const std::string&, const Partners::MaxAdInfo& info) {
        std::lock_guard lock(mutex);
        maxPaid.push_back(info);
    });
    Start(app, max);
    for (int i = 0; i < 5; ++i) {
        max.LoadAd(MaxAdFormat::Rewarded, "unit");
        ASSERT_TRUE(app.RunUntil([&] { return max.IsAdReady(MaxAdFormat::Rewarded, "unit"); }, 120));
        max.ShowAd(MaxAdFormat::Rewarded, "unit", "multiplier", "");
        app.RunFor(3.1);
        CloseButton(max.VisibleAd())->Press();
        auto ad = LoadAdmob(app, admob, AdKind::Interstitial);
        ASSERT_TRUE(ad);
        ad->paid.Subscribe([&](const Partners::AdmobAdValue& value) {
            std::lock_guard lock(mutex);
            admobPaid.push_back(value);
        });
        ad->Show();
        app.RunFor(2.1);
        CloseButton(admob.VisibleAd())->Press();
        app.RunFor(0.1);
    }
    ASSERT_EQ(maxPaid.size(), 5u);
    ASSERT_EQ(admobPaid.size(), 5u);
    const std::vector<std::string> names = {"AppLovin", "Google AdMob", "Sandbox Exchange"};
    for (const auto& info : maxPaid) {
        EXPECT_GE(info.revenue, 0.015);
        EXPECT_LE(info.revenue, 0.030);
        EXPECT_TRUE(info.revenuePrecision == "exact" || info.revenuePrecision == "publisher_defined");
        EXPECT_NE(std::find(names.begin(), names.end(), info.networkName), names.end()) << info.networkName;
        EXPECT_EQ(info.placement, "multiplier");
    }
    for (const auto& value : admobPaid) {
        EXPECT_GE(value.valueMicros, 5000);
        EXPECT_LE(value.valueMicros, 8000);
        EXPECT_EQ(value.currencyCode, "EUR");
        EXPECT_EQ(value.precision, Partners::AdmobPrecision::Precise);
    }
}

TEST(SandboxAds, TestModeFillsEveryLoad)
{
    Engine::Application app;
    auto k = Quiet();
    for (auto kind : Sandbox::kAdKinds) k[kind].fillRate = 0;
    SandboxMaxSdk max(SandboxMaxSdk::Options{k, "device-id"});
    SandboxAdmob admob(k);
    std::atomic<bool> testMode = false;
    max.sdkInitialized.Subscribe([&](const Partners::MaxSdkConfiguration& c) { testMode = c.isTestModeEnabled; });
    max.SetTestDeviceAdvertisingIdentifiers({"device-id"});
    Start(app, max);
    EXPECT_TRUE(testMode);
    max.LoadAd(MaxAdFormat::Interstitial, "unit");
    ASSERT_TRUE(app.RunUntil([&] { return max.IsAdReady(MaxAdFormat::Interstitial, "unit"); }, 120));
    EXPECT_FALSE(LoadAdmob(app, admob, AdKind::Interstitial, "ca-app-pub-1111111111111111/2222222222"));
    EXPECT_TRUE(LoadAdmob(app, admob, AdKind::Interstitial, "ca-app-pub-3940256099942544/1033173712"));
}

TEST(SandboxAds, NothingCallsBackAfterTheSandboxIsGoneEvenWithAnAdOnScreen)
{
    Engine::Application app;
    Recorder r;
    std::shared_ptr<Partners::IAdmobFullScreenAd> orphan;
    {
        SandboxMaxSdk max(SandboxMaxSdk::Options{Quiet(), {}});
        SandboxAdmob admob(Quiet());
        Listen(max, MaxAdFormat::Rewarded, r);
        Listen(max, MaxAdFormat::Interstitial, r);
        Start(app, max);
        orphan = LoadAdmob(app, admob, AdKind::Rewarded);
        max.LoadAd(MaxAdFormat::Rewarded, "unit");
        ASSERT_TRUE(app.RunUntil([&] { return max.IsAdReady(MaxAdFormat::Rewarded, "unit"); }, 120));
        max.ShowAd(MaxAdFormat::Rewarded, "unit", "", "");
        max.LoadAd(MaxAdFormat::Interstitial, "unit");
        r.Clear();
        EXPECT_GT(max.PendingCallbacks(), 0u);
    }
    ASSERT_TRUE(orphan);
    orphan->Show([&](const Partners::AdmobReward&) { r.Add("reward"); });
    EXPECT_FALSE(orphan->CanShowAd());
    app.RunFor(5);
    EXPECT_EQ(Sandbox::VisibleAdOverlay(), nullptr) << "the ad on screen went with its SDK";
    EXPECT_TRUE(r.Get().empty());
    SandboxMaxSdk next(SandboxMaxSdk::Options{Quiet(), {}});
    Listen(next, MaxAdFormat::Interstitial, r);
    Start(app, next);
    next.LoadAd(MaxAdFormat::Interstitial, "unit");
    ASSERT_TRUE(app.RunUntil([&] { return next.IsAdReady(MaxAdFormat::Interstitial, "unit"); }, 120));
    next.ShowAd(MaxAdFormat::Interstitial, "unit", "", "");
    EXPECT_NE(next.VisibleAd(), nullptr) << "a later SDK can show again";
}

TEST(SandboxAds, OfflineSpellsFlipTheEnginesReachabilityAndFailLoadsMeanwhile)
{
    Engine::Application app;
    Sandbox::ReachabilityKnobs spells;
    spells.offlineSpellInterval = 20;
    spells.offlineSpellSeconds = 4;
    Sandbox::SandboxReachability::Install(spells);
    SandboxMaxSdk max(SandboxMaxSdk::Options{Quiet(), {}});
    Recorder r;
    Listen(max, MaxAdFormat::Interstitial, r);
    Start(app, max);
    ASSERT_TRUE(app.RunUntil(
        [] { return Engine::Platform::Get().internetReachability == Engine::NetworkReachability::NotReachable; },
        60 * 600));
    max.LoadAd(MaxAdFormat::Interstitial, "unit");
    app.RunFor(4.1);
    EXPECT_EQ(r.Get(), (std::vector<std::string>{"loadFailed:-1009"}));
    EXPECT_NE(Engine::Platform::Get().internetReachability, Engine::NetworkReachability::NotReachable);
    app.RunFor(300);
    EXPECT_GT(app.Journal().Calls("Reachability", "offlineSpellStarted").size(), 3u);
    EXPECT_GE(app.Journal().Calls("Reachability", "offlineSpellEnded").size(),
              app.Journal().Calls("Reachability", "offlineSpellStarted").size() - 1);
}

} // namespace

namespace {

TEST(SandboxAds, UnderEveryFaultAtOnceEachShownAdStillEndsAndOnlyOneIsEverOnScreen)
{
    Engine::Application app;
    AdNetworkKnobs k;
    k.seed = 11;
    k.duplicateHiddenRate = k.duplicateRewardRate = k.rewardAfterHiddenRate = k.noRewardRate = 0.1;
    k.foregroundAfterCloseRate = k.alreadyShowingRate = k.callbackAfterDestroyRate = 0.1;
    k.backgroundSeconds = 0.5;
    k.holdCallbacksWhileBackgrounded = true;
    k.autoCloseSeconds = 1;
    for (auto kind : Sandbox::kAdKinds) {
        k[kind].fillRate = 0.8;
        k[kind].showFailureRate = 0.1;
    }
    Sandbox::ReachabilityKnobs spells;
    spells.offlineSpellInterval = 60;
    spells.offlineSpellSeconds = 5;
    Sandbox::SandboxReachability::Install(spells);
    SandboxMaxSdk max(SandboxMaxSdk::Options{k, {}});
    auto admobKnobs = k;
    admobKnobs.seed = 12;
    SandboxAdmob admob(admobKnobs);
    Recorder r;
    Listen(max, MaxAdFormat::Rewarded, r);
    Listen(max, MaxAdFormat::Banner, r);
    Start(app, max);
    max.CreateAdView(MaxAdFormat::Banner, "banner", Partners::MaxAdViewPosition::BottomCenter);
    max.ShowAdView(MaxAdFormat::Banner, "banner");
    Recorder onAdmob;
    std::shared_ptr<Partners::IAdmobFullScreenAd> held;
    int maxShows = 0, admobShows = 0;
    for (int round = 0; round < 200; ++round) {
        if (!max.IsAdReady(MaxAdFormat::Rewarded, "unit")) max.LoadAd(MaxAdFormat::Rewarded, "unit");
        if (max.IsAdReady(MaxAdFormat::Rewarded, "unit") && !Sandbox::VisibleAdOverlay()) {
            max.ShowAd(MaxAdFormat::Rewarded, "unit", "", "");
            maxShows += max.VisibleAd() != nullptr;
        }
        std::atomic<bool> done = false;
        admob.LoadInterstitial("admob", {}, [&](auto ad, auto) {
            held = ad; // the sandbox thread, while the main thread waits
            done = true;
        });
        app.RunUntil([&] { return done.load(); }, 600);
        if (held && !Sandbox::VisibleAdOverlay()) {
            Listen(*held, onAdmob);
            held->Show();
            admobShows += admob.VisibleAd() != nullptr;
        }
        for (int frame = 0; frame < 60 * 20; ++frame) {
            app.Step();
            ASSERT_FALSE(max.VisibleAd() && admob.VisibleAd()) << "two full-screen ads at once";
            if (!Sandbox::VisibleAdOverlay() && !app.isPaused()) break;
        }
    }
    app.RunFor(5);
    EXPECT_GT(maxShows, 20);
    EXPECT_GT(admobShows, 20);
    EXPECT_EQ(Sandbox::VisibleAdOverlay(), nullptr);
    EXPECT_GE(r.Count("hidden"), static_cast<std::size_t>(maxShows)) << "every shown ad ends";
    EXPECT_GE(onAdmob.Count("hidden"), static_cast<std::size_t>(admobShows));
    EXPECT_GT(r.Count("paid"), static_cast<std::size_t>(maxShows)) << "the banner pays too";
    for (const char* kind : {"duplicateHidden", "duplicateReward", "rewardAfterHidden", "noReward", "alreadyShowing",
                             "foregroundAfterClose"}) {
        std::size_t seen = 0;
        for (const auto& e : app.Journal().Calls("MAX", "fault")) seen += e["args"]["kind"] == kind;
        EXPECT_GT(seen, 0u) << kind;
    }
    EXPECT_GT(app.Journal().Calls("Reachability", "offlineSpellStarted").size(), 0u);
}

} // namespace
