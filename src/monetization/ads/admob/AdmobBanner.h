#pragma once

#include "monetization/ads/AdUnit.h"
#include "platform/partners/GoogleMobileAds.h"

#include <cstdint>
#include <memory>

namespace Monetization::Runtime::Ads {

/// The AdMob banner: a new view at every load; destroy drops it. A failed load is not
/// retried by itself: the next ShowBanner of the ads manager loads again.
class AdmobBanner final : public BannerAdUnit, public std::enable_shared_from_this<AdmobBanner>
{
public:
    void Initialize(std::string id) override;
    void LoadBanner() override;
    bool HasBanner() override;
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    bool IsBannerActive() override { return _isBannerActive; }
    void RepositionBanner(BannerPosition newPosition) override;

    /// The current view. Main thread.
    std::shared_ptr<Partners::IAdmobBannerView> bannerView;
    std::uint64_t viewSerial = 0;
};

} // namespace Monetization::Runtime::Ads
