#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Monetization::Runtime::Ads {

enum class BannerPosition
{
    Bottom,
    Top,
};

enum class MRecPosition
{
    BottomCenter,
    TopCenter,
    Center,
};

/// The ads manager's entry points as the bootstrap and the facade reach them. Ad networks
/// arrive with the ads work; until then each call only logs, no ad is ever available and
/// no callback runs. Main thread.
class AdsManager
{
public:
    static void Initialize();
    static bool IsInitialized();
    static void Dispose();

    static void ShowBanner();
    static void HideBanner();
    static void DestroyBanner();
    static void ShowMRec();
    static void HideMRec();
    static void DestroyMRec();
    static void RepositionBanner(BannerPosition newPosition);
    static void RepositionMRec(MRecPosition newPosition);

    static bool HasInterstitial();
    static void ShowInterstitial(std::string_view placementName, std::function<void()> onAdClose);
    static void ExtendInterstitialTime();
    static void ResetInterstitialTime();
    static bool HasRewardedAd();
    static void ShowRewarded(std::string_view placementName, std::function<void()> onRewarded);
    static void ShowAppOpen();
    static void ExtendAppOpenTime();

private:
    struct State;
    static State& Current();
};

} // namespace Monetization::Runtime::Ads
