#pragma once

#include "monetization/ads/AdUnit.h"

#include <memory>
#include <string_view>

namespace Monetization::Runtime::Ads {

enum class AutoRefresh
{
    NotSet = 0,
    Enabled = 1,
    Disabled = 2,
};

constexpr std::string_view ToString(AutoRefresh value)
{
    switch (value) {
    case AutoRefresh::NotSet: return "NotSet";
    case AutoRefresh::Enabled: return "Enabled";
    case AutoRefresh::Disabled: return "Disabled";
    }
    return "Unknown";
}

/// The MAX banner: created once, then loaded, shown, hidden and moved; destroying it only
/// hides it. A failed load asks the ads manager again 3 seconds later while a banner is wanted.
class ApplovinBanner final : public BannerAdUnit, public std::enable_shared_from_this<ApplovinBanner>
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

    void SetBannerAutoRefreshStatus(AutoRefresh value);

    AutoRefresh refreshStatus = AutoRefresh::NotSet;

private:
    void Subscribe();
    void Create();
};

} // namespace Monetization::Runtime::Ads
