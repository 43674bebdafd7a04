/*
 * Carries the data of one paid impression together with the text forms used for logging it. A
 * record can be filled at once through the constructor or field by field from the defaults, and
 * its text form names the format through the free ToString above it.
 */
#pragma once

#include <fmt/format.h>
#include <string>
#include <string_view>
#include <utility>

namespace Monetization::Runtime::Ads {

/// The ad formats; the numbers are the stored values.
enum class AdFormat
{
    Interstitial = 0,
    Rewarded = 1,
    AppOpen = 2,
    Banner = 3,
    MRec = 4,
    CollapsibleBanner = 5,
};

// A number outside the enumerators, such as a stored 9 cast to AdFormat, falls past the switch and
// gives "Unknown".
constexpr std::string_view ToString(AdFormat format)
{
    switch (format) {
    case AdFormat::Interstitial:
        return "Interstitial";
    case AdFormat::Rewarded:
        return "Rewarded";
    case AdFormat::AppOpen:
        return "AppOpen";
    case AdFormat::Banner:
        return "Banner";
    case AdFormat::MRec:
        return "MRec";
    case AdFormat::CollapsibleBanner:
        return "CollapsibleBanner";
    }
    return "Unknown";
}

/// The platform names written into revenue records.
struct AdPlatforms
{
    static constexpr std::string_view APPLOVIN = "AppLovin";
    static constexpr std::string_view ADMOB = "Admob";
};

/// One paid ad impression, as every ad unit reports it to the analytics manager.
struct AdRevenueInfo
{
    Ads::AdFormat AdFormat = Ads::AdFormat::Interstitial;
    std::string Platform;
    std::string AdSource;
    std::string AdUnitName;
    double Revenue = 0;
    std::string Currency;
    std::string AdPlacement;

    AdRevenueInfo() = default;
    // Currency comes before revenue here, the reverse of the field order.
    AdRevenueInfo(Ads::AdFormat adFormat, std::string platform, std::string adSource, std::string adUnitName,
                  std::string currency, double revenue, std::string adPlacement)
        : AdFormat(adFormat), Platform(std::move(platform)), AdSource(std::move(adSource)),
          AdUnitName(std::move(adUnitName)), Revenue(revenue), Currency(std::move(currency)),
          AdPlacement(std::move(adPlacement))
    {}

    std::string ToString() const
    {
        // The Ads:: prefix is needed because the member ToString hides the free one. A banner with
        // revenue 0.01 starts "AdFormat : Banner Platform : " and later contains "Revenue : 0.01
        // ".
        return fmt::format("{} : {} ", "AdFormat", Ads::ToString(AdFormat)) + "Platform : " + Platform +
               " AdSource : " + AdSource + " AdUnitName : " + AdUnitName + " Currency : " + Currency + " " +
               fmt::format("{} : {} ", "Revenue", Revenue) + "AdPlacement : " + AdPlacement;
    }
};

} // namespace Monetization::Runtime::Ads
