#pragma once

#include "monetization/ads/AdUnit.h"
#include "platform/partners/GoogleMobileAds.h"

#include <cstdint>
#include <memory>

namespace Monetization::Runtime::Ads {

/// AdMob app-open ads: hides the banners while one is up and brings them back when it
/// closes or fails to appear; loads after every close and when asked.
class AdmobAppOpen final : public AppOpenAdUnit, public std::enable_shared_from_this<AdmobAppOpen>
{
public:
    void Initialize(std::string id) override;
    void LoadAppOpen() override;
    void ShowAppOpen(std::string placementName) override;
    bool HasAppOpen(bool doRequest) override;
    /// Forgets the held ad and its visibility.
    void Destroy();

    bool isLoadingAd = false;
    /// The loaded ad. Main thread.
    std::shared_ptr<Partners::IAdmobFullScreenAd> appOpenAd;
    std::uint64_t heldSerial = 0;

private:
    void Hold(std::shared_ptr<Partners::IAdmobFullScreenAd> ad);
};

} // namespace Monetization::Runtime::Ads
