/*
 * Translates the SDK's own ad positions and revenue data between the MAX plugin's types and the
 * analytics layer. Positions go in towards MAX through two overloads that differ in the enum they
 * accept, and paid impressions come back out as one revenue record handed straight to the
 * analytics manager. Nothing is stored here, so calls need no particular order.
 */
#include "monetization/ads/max/ApplovinShared.h"

#include "monetization/analytics/AnalyticsManager.h"

namespace Monetization::Runtime::Ads::Applovin {

using Partners::MaxAdViewPosition;

MaxAdViewPosition ToMaxPosition(BannerPosition position)
{
    switch (position) {
    case BannerPosition::Top: return MaxAdViewPosition::TopCenter;
    case BannerPosition::TopLeft: return MaxAdViewPosition::TopLeft;
    case BannerPosition::TopRight: return MaxAdViewPosition::TopRight;
    case BannerPosition::Bottom: return MaxAdViewPosition::BottomCenter;
    case BannerPosition::BottomLeft: return MaxAdViewPosition::BottomLeft;
    case BannerPosition::BottomRight: return MaxAdViewPosition::BottomRight;
    case BannerPosition::Center: return MaxAdViewPosition::Centered;
    }
    // Reached only when the value matches no enumerator, for instance after a cast from a stored
    // number; such a position lands at the bottom centre.
    return MaxAdViewPosition::BottomCenter;
}

// Covers the same seven places as the banner overload plus CenterLeft and CenterRight, which
// banners do not have. A value outside the enum again falls back to the bottom centre.
MaxAdViewPosition ToMaxPosition(MRecPosition position)
{
    switch (position) {
    case MRecPosition::Top: return MaxAdViewPosition::TopCenter;
    case MRecPosition::TopLeft: return MaxAdViewPosition::TopLeft;
    case MRecPosition::TopRight: return MaxAdViewPosition::TopRight;
    case MRecPosition::Bottom: return MaxAdViewPosition::BottomCenter;
    case MRecPosition::BottomLeft: return MaxAdViewPosition::BottomLeft;
    case MRecPosition::BottomRight: return MaxAdViewPosition::BottomRight;
    case MRecPosition::Center: return MaxAdViewPosition::Centered;
    case MRecPosition::CenterLeft: return MaxAdViewPosition::CenterLeft;
    case MRecPosition::CenterRight: return MaxAdViewPosition::CenterRight;
    }
    return MaxAdViewPosition::BottomCenter;
}

void ReportRevenue(AdFormat format, const Partners::MaxAdInfo& info, std::string placement)
{
    // The currency is fixed to USD and the revenue is passed on unscaled. The placement was taken
    // by value so it can be moved into the record.
    Analytics::AnalyticsManager::ReportAdRevenue(AdRevenueInfo(format, std::string(AdPlatforms::APPLOVIN),
                                                               info.networkName, info.adUnitIdentifier, "USD",
                                                               info.revenue, std::move(placement)));
}

} // namespace Monetization::Runtime::Ads::Applovin
