#pragma once

#include "monetization/ads/AdUnit.h"
#include "platform/partners/GoogleMobileAds.h"

#include <cstdint>
#include <memory>

namespace Monetization::Runtime::Ads {

/// AdMob interstitials: the unit holds the loaded ad; it loads when it gets its id, after
/// every close or failed show, and when asked while it holds nothing and loads nothing.
class AdmobInterstitial final : public IntersitialAdUnit, public std::enable_shared_from_this<AdmobInterstitial>
{
public:
    void Initialize(std::string id) override;
    void LoadInterstitial() override;
    void ShowInterstitial(std::string placementName, std::function<void()> onClosed) override;
    bool HasInterstitial(bool doRequest) override;

    /// The loaded ad. Main thread.
    std::shared_ptr<Partners::IAdmobFullScreenAd> interstitialAd;
    bool isLoading = false;
    /// Counts the ads held so far, so that a late report of an earlier one is told apart.
    std::uint64_t heldSerial = 0;

private:
    void Hold(std::shared_ptr<Partners::IAdmobFullScreenAd> ad);
};

} // namespace Monetization::Runtime::Ads
