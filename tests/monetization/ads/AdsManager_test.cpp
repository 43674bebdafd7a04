/*
 * Runs the ads manager over two fake networks, MAX first and AdMob second, and checks which unit
 * it calls and when. Set-up is delayed, ids arrive after a network reports ready, and a show then
 * passes the timing and consent checks before the networks are asked in turn. The fakes write
 * their calls to one shared log, so a test can check order as well as choice. Ads end when the
 * test runs the stored close or reward action. Interstitials are paced in real time, app-open ads
 * in game time.
 */
#include "AdsTestSupport.h"
#include "monetization/ads/AvoidAppOpen.h"
#include "monetization/ads/GameAdHooks.h"
#include "monetization/ads/RewardedAdAdapter.h"
#include "monetization/remote/RemoteConfigManager.h"
#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/TestAds.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Platform.h"

#include <gtest/gtest.h>

using AdsTest::AdsApp;
using AdsTest::Has;
using AdsTest::TwoNetworks;
using Monetization::Runtime::Ads::AdFormat;
using Monetization::Runtime::Ads::AdsManager;
using Monetization::Runtime::Ads::GameAdHooks;
using Monetization::Runtime::Remote::RemoteConfigManager;
using Monetization::Runtime::Utilities::MobileToast;

TEST(AdsManager, SetsUpTwoSecondsAfterTheOneInitializeAndUsesNetworksOnlyOnceReady)
{
    AdsApp ads;
    AdsTest::CallLog log = std::make_shared<std::vector<std::string>>();
    AdsTest::FakeNetworkUnits max{"MAX", log};
    int builds = 0;
    AdsManager::SetNetworkBuilder([&](const auto&) {
        ++builds;
        return std::vector<std::shared_ptr<Monetization::Runtime::Ads::AdNetworkController>>{
            max.Controller(AdsTest::kAllFormats)};
    });
    AdsManager::Initialize();
    // The second call must not queue a second set-up; the builder count of 1 below proves it.
    AdsManager::Initialize();
    EXPECT_TRUE(ads.Logged("[SDK] Ads already initialized."));
    EXPECT_TRUE(ads.Logged("[SDK] Added action 'Initializing Ads' to be invoked after 2s delay"));
    // 1.9 seconds is short of the 2-second delay, and the further 0.15 makes 2.05, just past it.
    ads.app.RunFor(1.9);
    EXPECT_TRUE(AdsManager::Networks().empty());
    ads.app.RunFor(0.15);
    EXPECT_EQ(builds, 1);
    ASSERT_EQ(AdsManager::Networks().size(), 1u);

    // Started, not yet reported ready: no unit has an id and nothing is asked of them.
    max.rewarded->ready = true;
    EXPECT_FALSE(AdsManager::HasRewardedAd());
    // Makes the report the SDK would make. It only queues the work: the network counts as
    // initialized after the next frame.
    max.service->ready();
    EXPECT_FALSE(AdsManager::Networks()[0]->IsInitialized()) << "the ids are handed out on the main thread";
    ads.app.Step();
    EXPECT_TRUE(AdsManager::Networks()[0]->IsInitialized());
    EXPECT_EQ(max.rewarded->adUnitId, "MAX-Rewarded");
    EXPECT_TRUE(AdsManager::HasRewardedAd());
    AdsManager::Dispose();
    EXPECT_FALSE(AdsManager::IsInitialized());
}

TEST(AdsManager, InterstitialsArePacedOnRealTimeAndTheCloseRestartsThePause)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    networks.BothReady();
    networks.max.interstitial->ready = true;

    EXPECT_FALSE(AdsManager::HasInterstitial()) << "the first pause starts at set-up";
    int closed = 0;
    // A show asked for during the pause is dropped, not kept for later. Its close action does not
    // run either, which the closed counts below rely on.
    AdsManager::ShowInterstitial("early", [&] { ++closed; });
    EXPECT_FALSE(Has(networks.log, "MAX.ShowInterstitial(early)"));

    // Ends the current pause, so an interstitial may show at once. It does not start a new one.
    AdsManager::ResetInterstitialTime();
    EXPECT_TRUE(AdsManager::HasInterstitial());
    AdsManager::ShowInterstitial("level_complete", [&] { ++closed; });
    ASSERT_TRUE(Has(networks.log, "MAX.ShowInterstitial(level_complete)"));
    // The close both runs the caller's action and starts the next 10-second pause, which is why
    // the log below reads 10.00 left.
    networks.max.interstitial->closeAction();
    EXPECT_EQ(closed, 1);

    // A second show within the pause shows nothing, even with the game paused at time scale 0.
    networks.log->clear();
    AdsManager::ShowInterstitial("again", [&] { ++closed; });
    EXPECT_TRUE(ads.Logged("[SDK] ReadyForNextInterstitial : False, TimeLeft : 10.00"));
    EXPECT_TRUE(networks.log->empty());
    // Real time adds up to 9.9 and then 10.1 seconds while game time stands still, which puts the
    // two checks on either side of the 10-second limit.
    Engine::SetTimeScale(0);
    ads.app.RunFor(9.9);
    EXPECT_FALSE(AdsManager::ReadyForNextInterstitial());
    ads.app.RunFor(0.2);
    EXPECT_TRUE(AdsManager::ReadyForNextInterstitial()) << "real time runs while the game is paused";
    EXPECT_EQ(closed, 1) << "close actions of shows that never happened never run";
}

TEST(AdsManager, TheGameFlagSteersInterstitialsToAdmobOnlyWhenAdmobCanServe)
{
    struct Row
    {
        bool admobReady;
        const char* expected; // the show the fake units receive, or "" for none
    };
    // MAX has an ad ready in both rows. When AdMob is not ready, the show is dropped and does not
    // fall back to MAX.
    for (Row row : {Row{true, "AdMob.ShowInterstitial(in_game)"}, Row{false, ""}}) {
        AdsApp ads;
        TwoNetworks networks(ads);
        networks.Ready(networks.max);
        if (row.admobReady) networks.Ready(networks.admob);
        networks.max.interstitial->ready = true;
        networks.admob.interstitial->ready = true;
        // The flag is returned by reference and set here to keep MAX out of interstitial shows.
        GameAdHooks::CanShowMaxInter() = false;
        AdsManager::ResetInterstitialTime();

        AdsManager::ShowInterstitial("in_game", nullptr);
        EXPECT_FALSE(Has(networks.log, "MAX.ShowInterstitial(in_game)"));
        const auto extras = ads.events->Named("Extras");
        if (*row.expected) {
            EXPECT_TRUE(Has(networks.log, row.expected));
            ASSERT_EQ(extras.size(), 1u);
            // AdMob reports index 0 here but 1 in the ordinary order tested below, so the index
            // alone does not tell which network served.
            EXPECT_EQ(extras[0].parameters.dump(), R"({"FirstInterstitialNetworkIndex":"0"})");
        } else {
            EXPECT_FALSE(Has(networks.log, "AdMob.ShowInterstitial(in_game)"));
            EXPECT_TRUE(extras.empty());
        }
    }
}

TEST(AdsManager, TheFirstInterstitialEventIsSentOnceWithTheServingIndex)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    networks.BothReady();
    networks.admob.interstitial->ready = true; // MAX has none: it is asked to load
    AdsManager::ResetInterstitialTime();
    AdsManager::ShowInterstitial("one", nullptr);
    EXPECT_TRUE(Has(networks.log, "MAX.LoadInterstitial"));
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowInterstitial(one)"));
    // Without this the pause would block the second show, and the single event below would prove
    // nothing.
    AdsManager::ResetInterstitialTime();
    AdsManager::ShowInterstitial("two", nullptr);
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowInterstitial(two)"));
    const auto extras = ads.events->Named("Extras");
    ASSERT_EQ(extras.size(), 1u);
    // AdMob is the second network asked, so the zero-based index is 1. It is sent as text, not as
    // a number.
    EXPECT_EQ(extras[0].parameters["FirstInterstitialNetworkIndex"], "1");
}

TEST(AdsManager, RewardedFallsBackToAdmobAndToastsWhenNothingCanServe)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    networks.BothReady();

    // With nothing ready the request is not just refused: MAX starts a load for the next try, and
    // the player gets a short toast.
    AdsManager::ShowRewarded("perfect_dress", [] {});
    EXPECT_TRUE(Has(networks.log, "MAX.LoadRewarded"));
    ASSERT_FALSE(MobileToast::Shown().empty());
    EXPECT_EQ(MobileToast::Shown().back().message, "Video Ad not Available!");
    EXPECT_FALSE(MobileToast::Shown().back().isLong);

    networks.admob.rewarded->ready = true;
    EXPECT_TRUE(AdsManager::HasRewardedAd());
    AdsManager::ShowRewarded("perfect_dress", [] {});
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowRewarded(perfect_dress)"));

    Engine::Platform::Get().internetReachability = Engine::NetworkReachability::NotReachable;
    // Clearing the log makes the empty check below cover the offline request alone. Being offline
    // stops it before any network is asked, even for a load, although AdMob has a video ready.
    networks.log->clear();
    AdsManager::ShowRewarded("multiplier", [] {});
    EXPECT_TRUE(networks.log->empty());
    EXPECT_EQ(MobileToast::Shown().back().message, "Sorry, No Internet Connection!");
    EXPECT_TRUE(MobileToast::Shown().back().isLong);
    // The setting lives in a shared platform object, so it is put back for the tests that follow.
    Engine::Platform::Get().internetReachability = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

TEST(AdsManager, AnEarnedRewardRestartsTheInterstitialPauseOnlyWhenTheRemoteSwitchSaysSo)
{
    for (bool delayOnReward : {true, false}) {
        AdsApp ads;
        // Set on the shared configuration before the show, so the switch is in place when the
        // reward arrives.
        RemoteConfigManager::Configuration().DelayInterstitialOnRewardedAd = delayOnReward;
        TwoNetworks networks(ads);
        networks.BothReady();
        networks.max.rewarded->ready = true;
        AdsManager::ResetInterstitialTime();
        int paid = 0;
        AdsManager::ShowRewarded("multiplier", [&] { ++paid; });
        // Five seconds pass with the video up. The check after it shows that starting a video does
        // not touch the interstitial pause.
        ads.app.RunFor(5);
        EXPECT_TRUE(AdsManager::ReadyForNextInterstitial());
        networks.max.rewarded->reward();
        EXPECT_EQ(paid, 1);
        EXPECT_EQ(AdsManager::ReadyForNextInterstitial(), !delayOnReward);
        if (delayOnReward) {
            // A pause counted from the show would have 5.00 left. 10.00 shows that it starts when
            // the reward is earned.
            EXPECT_TRUE(ads.Logged("[SDK] ReadyForNextInterstitial : False, TimeLeft : 10.00"));
        }
    }
}

TEST(AdsManager, AppOpenNeedsConsentAndWaitsTenSecondsOfGameTime)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    networks.BothReady();
    networks.admob.appOpen->ready = true;

    MonetizationPreferences::HasUserConsent_UMP.Set(false);
    AdsManager::ResetInterstitialTime();
    AdsManager::ShowAppOpen();
    EXPECT_TRUE(ads.Logged("[SDK] Cannot show appopen ad because user consent is not received!"));
    MonetizationPreferences::HasUserConsent_UMP.Set(true);

    // Starts the app-open grace period afresh, so the full 10 seconds are left when game time is
    // stopped.
    AdsManager::ExtendAppOpenTime();
    Engine::SetTimeScale(0);
    // Thirty real seconds would outlast the grace period three times over if it ran on real time.
    ads.app.RunFor(30);
    AdsManager::ShowAppOpen();
    EXPECT_TRUE(ads.Logged("[SDK] AppOpen Left: 10.00s, isReady: False")) << "game time stands still at scale 0";
    Engine::SetTimeScale(1);
    ads.app.RunFor(10.1);
    AdsManager::ShowAppOpen();
    EXPECT_TRUE(Has(networks.log, "MAX.LoadAppOpen")) << "MAX is asked first and starts a load";
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowAppOpen(on_app_pause)"));
    // Shown: the grace period starts again.
    networks.log->clear();
    AdsManager::ShowAppOpen();
    EXPECT_TRUE(networks.log->empty());

    // An interstitial on screen longer than the grace period: its close starts it again.
    ads.app.RunFor(10.1);
    networks.log->clear();
    networks.max.interstitial->ready = true;
    AdsManager::ResetInterstitialTime();
    AdsManager::ShowInterstitial("long", nullptr);
    // Twenty seconds is twice the grace period. If the close did not restart it, the app-open ad
    // would follow straight after the interstitial.
    ads.app.RunFor(20);
    networks.max.interstitial->closeAction();
    AdsManager::ShowAppOpen();
    EXPECT_FALSE(Has(networks.log, "AdMob.ShowAppOpen(on_app_pause)"));
    // The newest log line shows the full 10.00 seconds, so the period is counted from the close
    // and not from the show.
    EXPECT_EQ(ads.NativeLog().back(), "[SDK] AppOpen Left: 10.00s, isReady: False");
}

TEST(AdsManager, TheShowWhenLoadedSwitchIsArmedOnlyWithConsentAndNeverOnTheFirstLaunch)
{
    struct Row
    {
        int sessionCount;
        bool consent;
        bool armed;
    };
    for (Row row : {Row{2, true, true}, Row{1, true, false}, Row{5, false, false}}) {
        AdsApp ads;
        // Both preferences must be set before the networks are built, because set-up reads them to
        // decide whether to arm the units.
        MonetizationPreferences::SessionCount.Set(row.sessionCount);
        MonetizationPreferences::HasUserConsent_UMP.Set(row.consent);
        // AdMob has no app-open id (as in test mode): its unit is armed all the same.
        TwoNetworks networks(ads, AdsTest::kAllFormats, {AdFormat::Interstitial, AdFormat::Banner});
        // Set-up arms both units or neither, following the row: session 2 with consent arms them,
        // while session 1 or a lack of consent does not.
        EXPECT_EQ(networks.max.appOpen->showAppOpenOnLoad, row.armed) << row.sessionCount;
        EXPECT_EQ(networks.admob.appOpen->showAppOpenOnLoad, row.armed) << row.sessionCount;
        EXPECT_EQ(ads.Logged("[SDK] ShowAppOpenOnLoad : True"), row.armed);
        // The switch can also be turned off by hand after set-up, and this reaches the units
        // whatever state they were in.
        AdsManager::ShowAppOpenOnLoad(false);
        EXPECT_FALSE(networks.max.appOpen->showAppOpenOnLoad);
        EXPECT_TRUE(ads.Logged("[SDK] ShowAppOpenOnLoad : False"));
    }
}

TEST(AdsManager, TheBannerWishWaitsForALoadAndPicksTheFirstNetworkWithABanner)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    // With no network ready, the call just records the wish. The status turns true although no
    // banner is on screen.
    AdsManager::ShowBanner();
    EXPECT_TRUE(AdsManager::BannerStatus());
    EXPECT_TRUE(ads.Logged("[SDK] BannerStatus = True"));
    EXPECT_TRUE(networks.log->empty()) << "no network is ready yet";

    networks.BothReady();
    AdsManager::ShowBanner();
    EXPECT_TRUE(Has(networks.log, "MAX.LoadBanner"));
    EXPECT_TRUE(Has(networks.log, "AdMob.LoadBanner")) << "MAX has none loaded";
    EXPECT_FALSE(Has(networks.log, "MAX.ShowBanner"));

    networks.log->clear();
    networks.max.banner->hasBanner = true; // what the MAX unit does when its banner loads
    AdsManager::ShowBanner();
    // The whole log is compared, so order counts: the other network's banner is hidden before MAX
    // shows its own, which keeps two banners from being up together.
    EXPECT_EQ(*networks.log, (std::vector<std::string>{"AdMob.HideBanner", "MAX.ShowBanner"}));

    networks.log->clear();
    AdsManager::HideBanner();
    EXPECT_FALSE(AdsManager::BannerStatus());
    EXPECT_TRUE(ads.Logged("[SDK] HideBanner, Status = false"));
    // Hiding goes to both networks, not just to the one that was showing.
    EXPECT_EQ(*networks.log, (std::vector<std::string>{"MAX.HideBanner", "AdMob.HideBanner"}));
    AdsManager::RepositionBanner(Monetization::Runtime::Ads::BannerPosition::BottomLeft);
    EXPECT_TRUE(Has(networks.log, "AdMob.RepositionBanner(BottomLeft)"));
}

TEST(AdsManager, ANetworkWithoutAUnitIsSkippedByEveryBannerAndFullScreenStep)
{
    // MAX never reports ready (a small device) and has no ids at all; AdMob serves everything.
    AdsApp ads;
    // The empty list leaves MAX without an id for any format, so its unit lookups find nothing at
    // each step below.
    TwoNetworks networks(ads, {}, AdsTest::kAllFormats);
    networks.Ready(networks.admob);
    networks.admob.banner->hasBanner = true;
    networks.admob.mrec->hasMrec = true;
    networks.admob.appOpen->ready = true;
    AdsManager::ShowBanner();
    AdsManager::ShowMRec();
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowBanner"));
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowMRec"));
    // rfind with position 0 finds a match only at the start of the text, so this checks that no
    // logged call came from MAX.
    for (const auto& call : *networks.log) EXPECT_EQ(call.rfind("MAX.", 0), std::string::npos) << call;
    // These calls have no checks of their own. They must get past the network without a unit
    // without failing, and leave AdMob able to show an app-open ad afterwards.
    AdsManager::HideAllBanners();
    AdsManager::ResumeAllBanners();
    AdsManager::DestroyBanner();
    AdsManager::DestroyMRec();
    AdsManager::RepositionMRec(Monetization::Runtime::Ads::MRecPosition::CenterLeft);
    ads.app.RunFor(10.1);
    AdsManager::ShowAppOpen();
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowAppOpen(on_app_pause)"));
}

TEST(AdsManager, HiddenBannersComeBackAsTheyWereAndANestedHideKeepsTheWish)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    networks.BothReady();
    networks.max.banner->hasBanner = true;
    // The MRec is loaded but was not asked for, so the resume below must leave it hidden: what
    // comes back is the wish, not whatever has loaded.
    networks.max.mrec->hasMrec = true;
    AdsManager::ShowBanner();

    AdsManager::HideAllBanners();
    EXPECT_FALSE(AdsManager::BannerStatus());
    // The status is already false at this second hide. Saving it again would overwrite the wish
    // for a banner, and one resume would then bring nothing back.
    AdsManager::HideAllBanners(); // the consent form over an app-open ad
    networks.log->clear();
    AdsManager::ResumeAllBanners();
    EXPECT_TRUE(AdsManager::BannerStatus());
    EXPECT_FALSE(AdsManager::MRecStatus());
    EXPECT_TRUE(Has(networks.log, "MAX.ShowBanner"));
    EXPECT_FALSE(Has(networks.log, "MAX.ShowMRec"));

    // The saved wish is used up: the game hides the banner, a stray resume brings nothing back.
    AdsManager::HideBanner();
    networks.log->clear();
    AdsManager::ResumeAllBanners();
    EXPECT_TRUE(networks.log->empty());
}

TEST(AdsComponents, AButtonRewardReachesOnlyWiredListenersAndTheFirstTouchDisarmsTheFirstLoadAd)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    networks.BothReady();
    networks.max.rewarded->ready = true;
    // The units start out armed, so the false values at the end come from the touch and not from
    // the set-up.
    EXPECT_TRUE(networks.max.appOpen->showAppOpenOnLoad);

    auto& panel = Engine::CreateGameObject("OfferPanel");
    auto& button = panel.AddComponent<Monetization::Runtime::Ads::RewardedAdAdapter>();
    button.PlacementName = "special_item";
    button.CallRewardedAd();
    ASSERT_TRUE(Has(networks.log, "MAX.ShowRewarded(special_item)")) << "shown with no listener wired";
    networks.max.rewarded->reward(); // nothing to run, nothing breaks
    int rewards = 0;
    // Subscribing after the first reward shows that an unheard reward is not stored: two videos
    // are paid, but the listener counts 1.
    button.OnRewardComplete.Subscribe([&] { ++rewards; });
    button.CallRewardedAd();
    networks.max.rewarded->reward();
    EXPECT_EQ(rewards, 1);

    auto& guard = Engine::CreateGameObject("AvoidAppOpen");
    guard.AddComponent<Monetization::Runtime::Ads::AvoidAppOpen>();
    // Without a touch the guard stays active and keeps waiting.
    ads.app.RunFrames(2);
    EXPECT_TRUE(guard.activeSelf());
    Engine::Input::Get().SetTouchCount(1);
    ads.app.RunFrames(2);
    // The touch is lifted before the later instance is created, so that one cannot react to a
    // touch of its own. It deactivates because the first touch is remembered beyond the object
    // that saw it.
    Engine::Input::Get().SetTouchCount(0);
    EXPECT_FALSE(guard.activeSelf());
    EXPECT_FALSE(networks.max.appOpen->showAppOpenOnLoad);
    EXPECT_FALSE(networks.admob.appOpen->showAppOpenOnLoad);
    auto& later = Engine::CreateGameObject("AvoidAppOpen");
    later.AddComponent<Monetization::Runtime::Ads::AvoidAppOpen>();
    ads.app.RunFrames(1);
    EXPECT_FALSE(later.activeSelf()) << "a later instance deactivates at once";
}

TEST(TestAds, TwoWatchedVideosCountTwoRewards)
{
    AdsApp ads;
    TwoNetworks networks(ads);
    networks.BothReady();
    networks.admob.rewarded->ready = true;
    auto& panel = Engine::CreateGameObject("TestAds");
    auto& counter = Engine::CreateGameObject("RewardCounter").AddComponent<Engine::Text>();
    auto& test = panel.AddComponent<TestAds>();
    // The counter must be wired before the first reward, since its text is where the count is
    // shown.
    test.RewardCounter = &counter;
    for (int i = 0; i < 2; ++i) {
        test.ShowRewarded();
        // MAX has no video ready, so both requests go to AdMob. The count rises when the reward is
        // paid, once for each video, which gives 2.
        networks.admob.rewarded->reward();
    }
    EXPECT_TRUE(Has(networks.log, "AdMob.ShowRewarded(TestAds_Count)"));
    EXPECT_EQ(counter.text, "Reward Count : 2");
}
