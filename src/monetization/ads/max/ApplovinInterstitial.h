#pragma once

#include "monetization/ads/AdUnit.h"

#include <memory>

namespace Monetization::Runtime::Ads {

/// MAX interstitials: reload after every close, and after a failed load with a growing
/// delay of 2, 4, 8, 16, 32 and then 64 seconds.
class ApplovinInterstitial final : public IntersitialAdUnit, public std::enable_shared_from_this<ApplovinInterstitial>
{
public:
    void Initialize(std::string id) override;
    void LoadInterstitial() override;
    void ShowInterstitial(std::string placementName, std::function<void()> onClosed) override;
    bool HasInterstitial(bool doRequest) override;

    /// Consecutive failed loads. Main thread.
    int retryAttempt = 0;

private:
    void Subscribe();
};

} // namespace Monetization::Runtime::Ads
