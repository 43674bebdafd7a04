#pragma once

#include "monetization/remote/BaseRemoteConfigService.h"
#include "monetization/remote/RemoteConfiguration.h"

#include <memory>
#include <optional>
#include <string>

namespace Monetization::Runtime::Remote {

/// The SDK's remote configuration: one service (Firebase Remote Config), typed reads that
/// say where each value came from, and the live settings record filled from "AdsSettings".
///
/// Entry points for the bootstrap: `AddOrUpdateValue` for the defaults at SDK start, the
/// fetch events, `Initialize()` once Firebase reports its dependencies available (the
/// continuation of FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync), `Dispose()`
/// when the SDK component goes. Main thread.
class RemoteConfigManager
{
public:
    static constexpr std::string_view REMOTE_KEY = "AdsSettings";

    static void AddOrUpdateValue(const std::string& key, RemoteDefault value);
    template <class T> static RemoteValue<T> GetRemoteValue(const std::string& key)
    {
        return Service().GetRemoteValue<T>(key);
    }
    static BaseRemoteConfigService::FetchCompleteEvent& OnFetchComplete();
    static BaseRemoteConfigService::FetchCompleteWithSuccessEvent& OnFetchCompleteWithSuccess();

    /// The live record, built (and filled from "AdsSettings") on first use. Callers change
    /// its fields in place.
    static RemoteConfiguration& Configuration();
    /// The game's own interstitial gap: set in the record now and put back after every
    /// later "AdsSettings" refresh, so the game's tuning wins over the SDK's settings.
    static void KeepNextInterstitialDelay(int seconds);

    /// Subscribes the record's update to every fetch result, then starts the service. A
    /// second call subscribes nothing more (the service itself runs one fetch).
    static void Initialize();
    /// Drops the record and replaces the service with an empty one (defaults and handlers
    /// gone); the gap kept by KeepNextInterstitialDelay stays.
    static void Dispose();

    /// Replaces the service; for tests.
    static void SetService(std::shared_ptr<BaseRemoteConfigService> service);

private:
    struct State
    {
        std::shared_ptr<BaseRemoteConfigService> remoteConfig;
        std::optional<RemoteConfiguration> m_Configuration;
        bool subscribed = false; // CreateAndUpdateConfig, once per service
        std::optional<int> keptInterstitialDelay;
        State();
    };
    static State& Current();
    static BaseRemoteConfigService& Service();
    static void CreateAndUpdateConfig(bool success, const std::string& message);
};

} // namespace Monetization::Runtime::Remote
