#pragma once

#include "monetization/ads/AdRevenueInfo.h"
#include "monetization/ads/AdTypes.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/partners/MaxSdk.h"

#include <memory>
#include <string>

namespace Monetization::Runtime::Ads::Applovin {

inline Partners::IMaxSdk& Max()
{
    return Partners::Get<Partners::IMaxSdk>();
}

Partners::MaxAdViewPosition ToMaxPosition(BannerPosition position);
Partners::MaxAdViewPosition ToMaxPosition(MRecPosition position);

/// One revenue record of a MAX impression, to the analytics manager (any thread).
void ReportRevenue(AdFormat format, const Partners::MaxAdInfo& info, std::string placement);

/// Runs `work` with the unit on the main thread, unless the unit is gone by then.
template <class T, class F>
void OnMain(const std::weak_ptr<T>& unit, F work)
{
    Utilities::ThreadDispatcher::Enqueue([unit, work = std::move(work)]() mutable {
        if (auto self = unit.lock()) work(*self);
    });
}

} // namespace Monetization::Runtime::Ads::Applovin
