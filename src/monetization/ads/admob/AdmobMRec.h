#pragma once

#include "monetization/ads/AdUnit.h"
#include "platform/partners/GoogleMobileAds.h"

#include <cstdint>
#include <memory>

namespace Monetization::Runtime::Ads {

/// The AdMob MREC (300x250): a new view at every load; destroy drops it. A failed load is
/// not retried by itself: the next ShowMRec of the ads manager loads again.
class AdmobMRec final : public MRecAdUnit, public std::enable_shared_from_this<AdmobMRec>
{
public:
    void Initialize(std::string id) override;
    bool HasMRec() override;
    void ShowMRec() override;
    void HideMRec() override;
    void LoadMRec() override;
    void DestroyMRec() override;
    void RepositionMRec(MRecPosition newPosition) override;

    /// The current view. Main thread.
    std::shared_ptr<Partners::IAdmobBannerView> mrecView;
    std::uint64_t viewSerial = 0;
};

} // namespace Monetization::Runtime::Ads
