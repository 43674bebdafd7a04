#pragma once

#include "monetization/consent/ConsentTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Monetization::Runtime::Consent {

class NewAdmobConsent;

/// Gathers consent through the consent SDK before the SDK starts its networks, keeps the
/// outcome in the preferences, and pushes the current consent to every partner SDK that
/// registered a consent-settings service. Process-wide (the Application's context); main
/// thread.
class ConsentManager
{
public:
    /// The consent service; created on first use, never replaced.
    static IAdvanceUMPService& UMP();

    /// Waits for connectivity (InternetPanelManager::WaitForInternetAsync), then starts one consent attempt; `onComplete` may run more
    /// than once (see FirstResult). The bootstrap calls it once per launch.
    static void InitializeAsync(std::function<void(UMPResult)> onComplete);
    /// The text-result form, which the consent service ignores: it never calls back.
    static void InitializeAsync(std::function<void(std::string)> onComplete);
    static void Initialize(std::function<void(UMPResult)> onComplete) { InitializeAsync(std::move(onComplete)); }

    /// The registration seam of the network adapters: applies the current consent to
    /// `service` at once, then keeps it for UpdateAllServices. The same service may come twice.
    static void AddAndUpdateConsentService(std::shared_ptr<IConsentSettingsService> service);
    /// Applies the current consent to every registered service, in registration order.
    static void UpdateAllServices();
    /// The consent as the preferences hold it now.
    static ConsentInfo CreateConsentInfo();
    /// Forgets the registered services; the consent service stays.
    static void Dispose();
    static std::size_t ServiceCount();

    /// The first result of this process, once there is one. Later results (a late
    /// Timeout after CanRequestAds, a form answered after a Timeout) are not first.
    static std::optional<UMPResult> FirstResult();
    /// `handler` runs once with the first result: at once when it already came.
    static void OnFirstResult(std::function<void(const UMPResult&)> handler);

private:
    struct State;
    static State& Current();
    static void Deliver(const UMPResult& result);
};

} // namespace Monetization::Runtime::Consent
