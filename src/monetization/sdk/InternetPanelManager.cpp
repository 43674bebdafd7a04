/*
 * Turns network reachability into one offline panel, held in application-wide state so that the
 * ticked watcher, direct requests and the retry button all act on the same panel. The watcher
 * polls on a timer and toggles the panel only when reachability differs from its last look, while
 * the other two callers check reachability themselves first. Showing builds the panel, gives it
 * its configuration and retry handler and keeps it across scenes; hiding destroys it. Waiting for
 * a connection is a separate path that re-queues itself as a delayed action and never touches the
 * panel.
 */
#include "monetization/sdk/InternetPanelManager.h"

#include "monetization/remote/RemoteConfigManager.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/InternetPanelObject.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/PrivacyPanelAssets.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"

#include <fmt/format.h>

namespace Monetization::Runtime::Internet {

using Logger::Message;
using Logger::Tag;

// Kept in the application's context rather than in the watcher, so the static entry points work
// without a watcher instance.
struct InternetPanelManager::State
{
    Engine::Ref<InternetPanelObject> panelObject;
    // Empty until first needed, then reused for every later panel.
    std::optional<Configurations::InternetPanelConfiguration> configuration;
};

InternetPanelManager::State& InternetPanelManager::Current()
{
    return Engine::Application::Current().Context<State>();
}

bool InternetPanelManager::InternetAvailable()
{
    return Engine::Platform::Get().internetReachability != Engine::NetworkReachability::NotReachable;
}

void InternetPanelManager::WaitForInternetAsync(std::function<void()> onOnline)
{
    // When already online the callback runs before this call returns, so a caller must be ready
    // for that; an empty callback is skipped.
    if (InternetAvailable()) {
        if (onOnline) onOnline();
        return;
    }
    // Each look that finds no network queues one more one-shot action and passes the callback on.
    // If the network returns 3 s after the first look, the callback runs at the re-check at about
    // 4 s.
    Utilities::DelayedActionManager::Add(
        [onOnline = std::move(onOnline)]() mutable { WaitForInternetAsync(std::move(onOnline)); },
        kWaitRecheckSeconds);
}

void InternetPanelManager::ShowIfNoInternetAvailable()
{
    if (!InternetAvailable()) TogglePanel(false);
}

InternetPanelObject* InternetPanelManager::Panel() { return Current().panelObject.Get(); }

void InternetPanelManager::Tick()
{
    // Unscaled, so the watcher keeps looking while its own panel has stopped game time.
    timer_ += Engine::Application::Current().Time().unscaledDeltaTime();
    // The timer restarts from zero and drops any overshoot: with 0.4 s frames it passes 1.0 at 1.2
    // s, so looks come 1.2 s apart.
    if (timer_ <= kCheckSeconds) return;
    timer_ = 0;
    const bool available = InternetAvailable();
    // The status starts as online, so an online launch does nothing and an offline one shows the
    // panel at the first look.
    if (available == status_) return;
    status_ = available;
    TogglePanel(status_);
}

const Configurations::InternetPanelConfiguration& InternetPanelManager::Configuration()
{
    auto& state = Current();
    if (!state.configuration) state.configuration = Configurations::InternetPanelConfiguration::Load();
    return *state.configuration;
}

void InternetPanelManager::TogglePanel(bool internetAvailable)
{
    Engine::Debug::Log(fmt::format("internetAvailable -> '{}'", internetAvailable ? "True" : "False"));
    auto& state = Current();
    if (!internetAvailable) {
        // The remote switch blocks only showing; a panel already up can still be hidden after the
        // switch goes off.
        if (!Remote::RemoteConfigManager::Configuration().ShowInternetPopup) {
            Message::LogWarning(Tag::SDK, "Failed to show internet panel because panel is disabled via remote config!");
            return;
        }
        if (state.panelObject) return;
        const auto& settings = Configuration();
        Engine::GameObject* made = Sdk::PrivacyPanelAssets::Instantiate(settings.PanelPath);
        if (!made) {
            // An offline user must still see why nothing loads: fall back to the built-in panel.
            Message::LogError(Tag::SDK, fmt::format("{}: PanelPath: no panel \"{}\"; showing the built-in one",
                                                    Configurations::MonetizationConfigurationsPath::Internet,
                                                    settings.PanelPath));
            made = Sdk::PrivacyPanelAssets::Instantiate(kDefaultPanelPath);
        }
        auto* panel = made ? made->GetComponent<InternetPanelObject>() : nullptr;
        if (!panel) {
            Message::LogError(Tag::SDK, fmt::format("{}: PanelPath: \"{}\" has no connectivity panel component",
                                                    Configurations::MonetizationConfigurationsPath::Internet,
                                                    settings.PanelPath));
            // An object without the component could never be found again for hiding, so it is
            // removed at once.
            if (made) Engine::Destroy(made);
            return;
        }
        // The panel reads these settings when it starts, to decide whether to stop time and audio.
        panel->configuration = settings;
        panel->OnRetryButtonClickedEvent.Subscribe(&InternetPanelManager::OnRetryButtonClicked);
        Engine::KeepAcrossScenes(*made);
        state.panelObject = panel;
        return;
    }
    // Destroying the object runs the panel's own teardown, which gives time and audio back.
    if (auto* panel = state.panelObject.Get()) Engine::Destroy(&panel->gameObject());
    state.panelObject.Reset();
}

void InternetPanelManager::OnRetryButtonClicked()
{
    if (InternetAvailable()) TogglePanel(true);
}

} // namespace Monetization::Runtime::Internet
