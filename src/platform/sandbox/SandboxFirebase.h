#pragma once

#include "platform/engine/JsonText.h"
#include "platform/partners/Firebase.h"
#include "platform/sandbox/SandboxMainThreadQueue.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Sandbox {

class Scenario;

/// Our simulated Firebase: the dependency check, Analytics and Remote Config in one
/// object, installed behind all three interfaces. Every call and every completion goes to
/// the partner journal as sdk "Firebase". Completions run on the main thread after their
/// latency on the engine's real clock (MainThreadQueue). The "server" is a map of key to
/// text; a fetch brings it, activation makes it the remote values. Latency jitter draws
/// from the sandbox's own stream. Analytics calls before the check reported Available
/// are journalled and dropped, as the platform would drop them.
class SandboxFirebase final : public Partners::IFirebaseApp,
                              public Partners::IFirebaseAnalytics,
                              public Partners::IFirebaseRemoteConfig
{
public:
    enum class FetchOutcome { Success, Failure, Throttled, Hang };

    struct Options
    {
        Partners::FirebaseDependencyStatus dependencyStatus = Partners::FirebaseDependencyStatus::Available;
        double dependencyLatency = 0.2;
        FetchOutcome fetch = FetchOutcome::Success;
        double fetchLatency = 1.0;
        /// Up to this much more, drawn uniformly per fetch.
        double fetchLatencyJitter = 0.5;
        /// The server's values: key to text.
        std::map<std::string, std::string> server;
        std::uint64_t seed = 1;

        /// The knobs of the scenario's "Firebase" section and its Remote("Firebase"). Throws
        /// ScenarioError naming "Firebase.<key>" for a knob of the wrong type or value;
        /// a remote value that cannot be served is left out with a warning naming it.
        static Options From(const Scenario& scenario);
    };

    SandboxFirebase() : SandboxFirebase(Options{}) {}
    explicit SandboxFirebase(Options options);

    // IFirebaseApp
    void CheckAndFixDependenciesAsync(std::function<void(Partners::FirebaseDependencyStatus)> onComplete) override;

    // IFirebaseAnalytics
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetConsent(const std::vector<std::pair<Partners::FirebaseConsentType, Partners::FirebaseConsentStatus>>&
                        consent) override;
    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, std::span<const Partners::FirebaseParameter> parameters) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;

    // IFirebaseRemoteConfig
    void SetDefaultsAsync(std::map<std::string, Partners::FirebaseDefault> defaults,
                          std::function<void(const Partners::FirebaseTaskResult&)> onComplete) override;
    void FetchAsync(double cacheExpirationSeconds,
                    std::function<void(const Partners::FirebaseTaskResult&)> onComplete) override;
    void ActivateAsync(std::function<void(const Partners::FirebaseTaskResult&, bool)> onComplete) override;
    Partners::FirebaseConfigInfo Info() override;
    Partners::FirebaseConfigValue GetValue(std::string_view key) override;

    /// Test steering: the server's value of `key` from the next fetch on.
    void SetServerValue(std::string key, std::string text);
    /// The most recent events that reached Firebase (not dropped), oldest first:
    /// {"name", "params"}. The journal has them all; a long run keeps only the last ones,
    /// as text, so that what they hold stays small.
    std::vector<nlohmann::ordered_json> LoggedEvents() const;
    static constexpr std::size_t kKeptEvents = 1024;
    bool CollectionEnabled() const;
    std::size_t PendingCompletions() const { return queue_.Pending(); }

private:
    bool Available() const; // under mutex_
    /// Writes {"name":...,"params":{...}} into eventText_ as the same object would dump (under mutex_).
    void WriteEvent(std::string_view name, std::span<const Partners::FirebaseParameter> parameters);
    void AppendText(std::string_view text); // under mutex_

    mutable std::mutex mutex_;
    Options options_;
    std::mt19937_64 random_;
    std::optional<Partners::FirebaseDependencyStatus> reported_;
    bool collectionEnabled_ = false;
    std::deque<std::string> logged_;
    // Events come at every paid impression: each is written into this one reused text.
    std::string eventText_;
    std::unique_ptr<Engine::JsonSerializer> serializer_; // writes into eventText_
    std::map<std::string, std::string, std::less<>> defaults_;
    std::map<std::string, std::string, std::less<>> fetched_;
    bool hasFetched_ = false;
    std::map<std::string, std::string, std::less<>> active_;
    Partners::FirebaseConfigInfo info_;
    MainThreadQueue queue_;
};

} // namespace Sandbox
