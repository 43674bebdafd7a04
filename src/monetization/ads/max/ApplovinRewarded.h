#pragma once

#include "monetization/ads/AdUnit.h"

#include <memory>

namespace Monetization::Runtime::Ads {

/// MAX rewarded videos: reload after every close; a failed load is retried once, 2 seconds
/// later. Each show pays at most once, and only when MAX reports the reward.
class ApplovinRewarded final : public RewardedAdUnit, public std::enable_shared_from_this<ApplovinRewarded>
{
public:
    void Initialize(std::string id) override;
    void LoadRewarded() override;
    void ShowRewarded(std::string placementName, std::function<void()> onRewardedCallback) override;
    bool HasRewarded(bool doRequest) override;

    /// One automatic retry is still allowed. Main thread.
    bool requestAdOnFail = true;

private:
    void Subscribe();
};

} // namespace Monetization::Runtime::Ads
