#pragma once

#include "monetization/ads/AdNetworkController.h"
#include "monetization/ads/AdTypes.h"
#include "monetization/sdk/AdUnitsConfiguration.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Monetization::Runtime::Ads {

/// Decides whether, when and from which network an ad is shown: MAX first, AdMob as the
/// fallback. Paces interstitials on real time and app-open ads on game time, keeps the
/// wanted banner and MREC visibility across loads and full-screen ads, and arms the one
/// app-open ad that may show as soon as it has loaded. Main thread; the adapters hand
/// their SDK callbacks over before calling in.
class AdsManager
{
public:
    static void Initialize();
    static bool IsInitialized();
    static void SetIsInitialized(bool value);
    static void Dispose();

    /// Copied from the ad units asset at set-up; read by the MAX network.
    static bool TestAds();
    /// The game wants a banner / an MREC on screen.
    static bool BannerStatus();
    static bool MRecStatus();

    static bool HasInterstitial();
    /// The interstitial pause has passed (logged).
    static bool ReadyForNextInterstitial();
    static void ShowInterstitial(std::string_view placementName, std::function<void()> onAdClosed);
    static void ExtendInterstitialTime();
    static void ResetInterstitialTime();

    static bool HasRewardedAd();
    /// `UserReward` runs only when the network reports the reward earned.
    static void ShowRewarded(std::string_view placementName, std::function<void()> UserReward);

    static void ShowAppOpen();
    static void ShowAppOpenOnLoad(bool value);
    static void ExtendAppOpenTime();

    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();
    static void RepositionBanner(BannerPosition newPosition);
    static void ShowMRec();
    static void HideMRec();
    static void DestroyMRec();
    static void RepositionMRec(MRecPosition newPosition);
    static void HideAllBanners();
    /// Restores what `HideAllBanners` saved, then forgets it, so a later hide saves afresh.
    static void ResumeAllBanners();

    /// Builds the networks at set-up: MAX and AdMob by default; tests put their own units in.
    using NetworkBuilder =
        std::function<std::vector<std::shared_ptr<AdNetworkController>>(const Configurations::AdUnitsConfiguration&)>;
    static void SetNetworkBuilder(NetworkBuilder builder);
    /// The networks in order, once set up (empty before).
    static const std::vector<std::shared_ptr<AdNetworkController>>& Networks();

private:
    struct State;
    static State& Current();
    static void SetUp();
    static void SetBannersPosition(const Configurations::BannerInfo& info);
};

} // namespace Monetization::Runtime::Ads
