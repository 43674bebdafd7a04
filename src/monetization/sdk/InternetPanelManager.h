#pragma once

#include "monetization/sdk/ITickable.h"
#include "monetization/sdk/MonetizationConfigurations.h"

#include <functional>
#include <optional>

namespace Monetization::Runtime::Internet {

class InternetPanelObject;

/// Whether the device is online, a wait for connectivity, and the blocking offline panel:
/// shown by the once-per-second watcher (an instance ticked by the SDK component) or when
/// code asks for it, hidden when connectivity returns. Main thread.
class InternetPanelManager : public Utilities::ITickable
{
public:
    /// How often the watcher looks, in unscaled seconds.
    static constexpr float kCheckSeconds = 1.0f;
    /// How often a wait for connectivity looks again, in real seconds.
    static constexpr float kWaitRecheckSeconds = 2.0f;
    /// The built-in panel, registered under the path the shipped configuration names.
    static constexpr std::string_view kDefaultPanelPath = "Panels/InternetPanel";

    /// True unless the platform reports the network as not reachable.
    static bool InternetAvailable();
    /// Runs `onOnline` once the device is online: at once when it is, otherwise at the first
    /// re-check that finds it online. It never gives up.
    static void WaitForInternetAsync(std::function<void()> onOnline);
    /// Shows the panel when offline.
    static void ShowIfNoInternetAvailable();
    /// The panel on screen, or null.
    static InternetPanelObject* Panel();

    /// The watcher step.
    void Tick() override;

private:
    struct State;
    static State& Current();
    static void TogglePanel(bool internetAvailable);
    static void OnRetryButtonClicked();
    static const Configurations::InternetPanelConfiguration& Configuration();

    // Starts above the check interval, so the first tick looks at once.
    float timer_ = 2.0f;
    bool status_ = true;
};

} // namespace Monetization::Runtime::Internet
