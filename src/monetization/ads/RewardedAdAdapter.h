#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

#include <string>

namespace Monetization::Runtime::Ads {

/// Lets a UI button ask for a rewarded video; the listeners run when the reward is earned.
class RewardedAdAdapter : public Engine::Component
{
public:
    std::string PlacementName;
    Engine::Event<> OnRewardComplete;

    /// Bound to a button.
    void CallRewardedAd();
};

} // namespace Monetization::Runtime::Ads
