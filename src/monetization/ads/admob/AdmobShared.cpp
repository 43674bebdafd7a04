/*
 * Helpers shared by the AdMob ad units: they turn the game's banner and MREC positions into
 * AdMob's, and paid events into revenue records. ReportRevenue builds its record through
 * RevenueRecord and passes it straight to the analytics manager. Nothing here keeps state between
 * calls.
 */
#include "monetization/ads/admob/AdmobShared.h"

#include "monetization/analytics/AnalyticsManager.h"

namespace Monetization::Runtime::Ads::Admob {

using Partners::AdmobAdPosition;

AdmobAdPosition ToAdmobPosition(BannerPosition position)
{
    switch (position) {
    case BannerPosition::Top: return AdmobAdPosition::Top;
    case BannerPosition::TopLeft: return AdmobAdPosition::TopLeft;
    case BannerPosition::TopRight: return AdmobAdPosition::TopRight;
    case BannerPosition::Bottom: return AdmobAdPosition::Bottom;
    case BannerPosition::BottomLeft: return AdmobAdPosition::BottomLeft;
    case BannerPosition::BottomRight: return AdmobAdPosition::BottomRight;
    case BannerPosition::Center: return AdmobAdPosition::Center;
    }
    // Reached only by a value outside the cases above, such as an integer cast to the enum; it
    // then lands at the bottom.
    return AdmobAdPosition::Bottom;
}

AdmobAdPosition ToAdmobPosition(MRecPosition position)
{
    switch (position) {
    case MRecPosition::Top: return AdmobAdPosition::Top;
    case MRecPosition::TopLeft: return AdmobAdPosition::TopLeft;
    case MRecPosition::TopRight: return AdmobAdPosition::TopRight;
    case MRecPosition::Bottom: return AdmobAdPosition::Bottom;
    case MRecPosition::BottomLeft: return AdmobAdPosition::BottomLeft;
    case MRecPosition::BottomRight: return AdmobAdPosition::BottomRight;
    case MRecPosition::Center: return AdmobAdPosition::Center;
    // Both side-centre positions share the result of the fallback below, so an MREC asked for at
    // CenterLeft is placed at Bottom.
    case MRecPosition::CenterLeft:
    case MRecPosition::CenterRight: return AdmobAdPosition::Bottom;
    }
    return AdmobAdPosition::Bottom;
}

// AdMob counts in millionths of a currency unit: valueMicros of 12500 becomes revenue 0.0125.
AdRevenueInfo RevenueRecord(AdFormat format, std::string adUnitId, const Partners::AdmobAdValue& value,
                            std::string placement)
{
    // Micros in double: single precision loses cents on large values and rounds small ones.
    const double revenue = static_cast<double>(value.valueMicros) / 1000000.0;
    // Only the label falls back to USD when the code is empty; the amount is not converted.
    std::string currency = value.currencyCode.empty() ? std::string("USD") : value.currencyCode;
    return AdRevenueInfo(format, std::string(AdPlatforms::ADMOB), "Admob_Native", std::move(adUnitId),
                         std::move(currency), revenue, std::move(placement));
}

void ReportRevenue(AdFormat format, std::string adUnitId, const Partners::AdmobAdValue& value, std::string placement)
{
    Analytics::AnalyticsManager::ReportAdRevenue(RevenueRecord(format, std::move(adUnitId), value, std::move(placement)));
}

} // namespace Monetization::Runtime::Ads::Admob
