#pragma once

#include "monetization/ads/AdUnit.h"
#include "monetization/ads/max/ApplovinBanner.h"

#include <memory>

namespace Monetization::Runtime::Ads {

/// The MAX MREC: created once, then loaded, shown, hidden and moved; destroying it only
/// hides it. A failed load asks the ads manager again 3 seconds later while an MREC is wanted.
class ApplovinMRec final : public MRecAdUnit, public std::enable_shared_from_this<ApplovinMRec>
{
public:
    void Initialize(std::string id) override;
    bool HasMRec() override;
    void ShowMRec() override;
    void HideMRec() override;
    void LoadMRec() override;
    void DestroyMRec() override;
    void RepositionMRec(MRecPosition newPosition) override;

    void SetMRecAutoRefreshStatus(AutoRefresh value);

    AutoRefresh refreshStatus = AutoRefresh::NotSet;

private:
    void Subscribe();
    void Create();
};

} // namespace Monetization::Runtime::Ads
