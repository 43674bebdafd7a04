#pragma once

#include "monetization/ads/AdUnit.h"

#include <memory>

namespace Monetization::Runtime::Ads {

/// MAX app-open ads: hides the banners while one is up and brings them back when it closes
/// or fails to appear; reloads after every close.
class ApplovinAppopen final : public AppOpenAdUnit, public std::enable_shared_from_this<ApplovinAppopen>
{
public:
    void Initialize(std::string id) override;
    void LoadAppOpen() override;
    void ShowAppOpen(std::string placementName) override;
    bool HasAppOpen(bool doRequest) override;

private:
    void Subscribe();
};

} // namespace Monetization::Runtime::Ads
