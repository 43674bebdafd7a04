#pragma once

#include "monetization/ads/AdUnit.h"
#include "platform/partners/GoogleMobileAds.h"

#include <cstdint>
#include <memory>

namespace Monetization::Runtime::Ads {

/// AdMob rewarded videos: the unit holds the loaded ad; it loads when it gets its id, after
/// every close or failed show, and when asked while it holds nothing and loads nothing.
/// Each show pays at most once, and only when AdMob reports the reward earned.
class AdmobRewarded final : public RewardedAdUnit, public std::enable_shared_from_this<AdmobRewarded>
{
public:
    void Initialize(std::string id) override;
    void LoadRewarded() override;
    void ShowRewarded(std::string placementName, std::function<void()> onRewardedCallback) override;
    bool HasRewarded(bool doRequest) override;

    /// The loaded ad. Main thread.
    std::shared_ptr<Partners::IAdmobFullScreenAd> rewardedAd;
    bool isLoading = false;
    std::uint64_t heldSerial = 0;

private:
    void Hold(std::shared_ptr<Partners::IAdmobFullScreenAd> ad);
    /// The last shown ad, kept until the next show: AdMob may report the reward after the close.
    std::shared_ptr<Partners::IAdmobFullScreenAd> closedAd_;
};

} // namespace Monetization::Runtime::Ads
