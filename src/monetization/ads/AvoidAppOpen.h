#pragma once

#include "platform/engine/Component.h"

namespace Monetization::Runtime::Ads {

/// Once the user first touches the screen, no app-open ad interrupts with "on_first_load".
/// Its scene object is active only until then; later instances deactivate at once.
class AvoidAppOpen : public Engine::Component
{
public:
    /// True when the process starts; false after the first touch.
    static bool& flag();

protected:
    void Start() override;
    void Update() override;
};

} // namespace Monetization::Runtime::Ads
