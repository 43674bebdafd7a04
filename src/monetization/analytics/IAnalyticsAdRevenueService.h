#pragma once

#include "monetization/ads/AdRevenueInfo.h"

namespace Monetization::Runtime::Analytics {

/// A network that takes every paid ad impression. May be called on an ad network's thread.
class IAnalyticsAdRevenueService
{
public:
    virtual ~IAnalyticsAdRevenueService() = default;
    virtual void ReportAdRevenue(const Ads::AdRevenueInfo& adRevenueInfo) = 0;
};

} // namespace Monetization::Runtime::Analytics
