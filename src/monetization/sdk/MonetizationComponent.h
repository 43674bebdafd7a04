#pragma once

#include "monetization/sdk/AppStateEventNotifier.h"
#include "monetization/sdk/ITickable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

#include <memory>
#include <vector>

namespace Monetization::Runtime::Sdk {

/// The SDK's persistent scene object: each frame it drains the main-thread dispatcher,
/// runs due delayed actions and ticks whatever joined later; it logs the app's pause and
/// focus changes, asks for an app-open ad when the app returns to the foreground, and
/// disposes the SDK managers when it goes.
class MonetizationComponent : public Engine::Component
{
public:
    /// Ticked in order each frame; not owned (the dispatcher and delayed actions are
    /// process-wide), except what `Own` adds.
    std::vector<Utilities::ITickable*> tickables;

    /// Appends a tickable that lives as long as this component.
    void Own(std::shared_ptr<Utilities::ITickable> tickable);

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

private:
    void CheckInternetPanelAvailability();
    static void OnAppStateChanged(AppState state);

    std::vector<std::shared_ptr<Utilities::ITickable>> owned_;
    Engine::SubscriptionId appStateSubscription_ = 0;
};

} // namespace Monetization::Runtime::Sdk
