/*
 * Handlers for a test panel that pass each press straight to the ads manager, the toast helper or
 * the connectivity check. The only state kept is the count of rewards received, which the reward
 * callback raises and shows.
 */
#include "monetization/sdk/TestAds.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/MonetizationServices.h"
#include "platform/engine/Application.h"

#include <string>

using Monetization::Runtime::Ads::AdsManager;

void TestAds::ShowInterstitial() { AdsManager::ShowInterstitial("test_ads", nullptr); }

void TestAds::ShowRewarded()
{
    // The reward may come after the panel is gone.
    Engine::Ref<TestAds> self(this);
    // The callback holds the weak-style reference instead of this, and asks it for the panel again
    // when the reward arrives.
    AdsManager::ShowRewarded("TestAds_Count", [self] {
        TestAds* panel = self.Get();
        if (!panel) return;
        ++panel->rewardCount;
        // The count has already gone up, so a missing label loses only the display.
        if (auto* counter = panel->RewardCounter.Get())
            counter->text = "Reward Count : " + std::to_string(panel->rewardCount);
    });
}

void TestAds::ShowAppOpen() { AdsManager::ShowAppOpen(); }
void TestAds::BannerShow() { AdsManager::ShowBanner(); }
void TestAds::BannerHide() { AdsManager::HideBanner(); }
void TestAds::BannerDestroy() { AdsManager::DestroyBanner(); }
void TestAds::MrecShow() { AdsManager::ShowMRec(); }
void TestAds::MrecHide() { AdsManager::HideMRec(); }
void TestAds::MrecDestroy() { AdsManager::DestroyMRec(); }

// Loads the active scene again by its build index; without an active scene nothing happens.
void TestAds::ReloadScene()
{
    auto& scenes = Engine::Application::Current().Scenes();
    if (auto* scene = scenes.GetActiveScene()) scenes.LoadScene(scene->buildIndex);
}

void TestAds::ShowIfNoInternetAvailable() { MonetizationServices::Internet::ShowPanelIfRequired(); }
void TestAds::ShowShortToastMessage() { Monetization::Runtime::Utilities::MobileToast::Show("Shot Test Toast is showing", false); }
void TestAds::ShowLongToastMessage() { Monetization::Runtime::Utilities::MobileToast::Show("Long Test Toast is showing", true); }
