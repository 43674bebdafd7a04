#pragma once

#include "monetization/ads/AdTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace Monetization::Runtime::Configurations {

/// Size and screen positions shared by every banner and MREC unit.
struct BannerInfo
{
    Ads::BannerSize bannerSize = Ads::BannerSize::Adaptive;
    Ads::BannerPosition BannerPosition = Ads::BannerPosition::Top;
    Ads::MRecPosition MrecPosition = Ads::MRecPosition::Top;
};

/// The ad unit ids of one network.
struct AdNetworkInfo
{
    struct AdUnitIdInfo
    {
        Ads::AdFormat AdType = Ads::AdFormat::Interstitial;
        std::optional<std::string> AdUnitId;

        AdUnitIdInfo() = default;
        AdUnitIdInfo(Ads::AdFormat adType, std::string adUnit) : AdType(adType), AdUnitId(std::move(adUnit)) {}
    };

    std::string AppKey;
    std::vector<AdUnitIdInfo> AdUnitsInfo;

    AdNetworkInfo() = default;
    AdNetworkInfo(std::string appKey, std::vector<AdUnitIdInfo> adUnitsInfo)
        : AppKey(std::move(appKey)), AdUnitsInfo(std::move(adUnitsInfo))
    {}

    /// The first entry of `type`; false and an empty entry of format 0 when there is none.
    bool TryGetAdUnitInfo(Ads::AdFormat type, AdUnitIdInfo& info) const;
};

/// The designer's ad units asset ("Configurations/AdUnitsSettings").
struct AdUnitsConfiguration
{
    bool ShowAppopenOnLoad = true;
    bool TestAds = false;
    BannerInfo BannerSettings;
    AdNetworkInfo Applovin;
    AdNetworkInfo Admob;

    /// Missing asset or field: the default. A field of the wrong kind, or an ad unit entry
    /// that cannot be read, keeps its default and is logged with the file and field.
    static AdUnitsConfiguration Load();
};

} // namespace Monetization::Runtime::Configurations
