#include "monetization/ads/RewardedAdAdapter.h"

#include "monetization/ads/AdsManager.h"
#include "platform/engine/Object.h"

namespace Monetization::Runtime::Ads {

void RewardedAdAdapter::CallRewardedAd()
{
    // The reward may come after this component is gone: reach it through a reference.
    Engine::Ref<RewardedAdAdapter> self(this);
    AdsManager::ShowRewarded(PlacementName, [self] {
        if (auto* adapter = self.Get()) adapter->OnRewardComplete.Raise();
    });
}

} // namespace Monetization::Runtime::Ads
