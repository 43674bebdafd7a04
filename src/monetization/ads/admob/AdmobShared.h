#pragma once

#include "monetization/ads/AdRevenueInfo.h"
#include "monetization/ads/AdTypes.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/partners/GoogleMobileAds.h"

#include <memory>
#include <string>

namespace Monetization::Runtime::Ads::Admob {

inline Partners::IGoogleMobileAds& Mobile()
{
    return Partners::Get<Partners::IGoogleMobileAds>();
}

Partners::AdmobAdPosition ToAdmobPosition(BannerPosition position);
Partners::AdmobAdPosition ToAdmobPosition(MRecPosition position);

/// The revenue of one paid event, in double precision and in the currency AdMob reported.
AdRevenueInfo RevenueRecord(AdFormat format, std::string adUnitId, const Partners::AdmobAdValue& value,
                            std::string placement);
/// One record to the analytics manager (any thread).
void ReportRevenue(AdFormat format, std::string adUnitId, const Partners::AdmobAdValue& value, std::string placement);

template <class T, class F>
void OnMain(const std::weak_ptr<T>& unit, F work)
{
    Utilities::ThreadDispatcher::Enqueue([unit, work = std::move(work)]() mutable {
        if (auto self = unit.lock()) work(*self);
    });
}

} // namespace Monetization::Runtime::Ads::Admob
