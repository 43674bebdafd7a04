#pragma once

#include "platform/partners/GameAnalytics.h"
#include "platform/sandbox/SandboxMainThreadQueue.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Sandbox {

class Scenario;

/// Our simulated GameAnalytics: every call goes to the partner journal as sdk
/// "GameAnalytics" (progression and design events as "progression" and "design"). The
/// simulated server's remote configs are set with `SetRemoteConfig`; they arrive when the
/// SDK is initialised (after `remoteConfigsLatency` on the engine's real clock, journalled
/// as "remoteConfigsReady"), unless the server is set not to answer. The readiness query
/// is not journaled: the game polls it every frame. Any thread.
class SandboxGameAnalytics final : public Partners::IGameAnalytics
{
public:
    struct Options
    {
        bool servesRemoteConfigs = true;
        double remoteConfigsLatency = 0;
        std::map<std::string, std::string, std::less<>> remoteConfigs;

        /// The knobs of the scenario's "GameAnalytics" section and its Remote("GameAnalytics").
        /// Throws ScenarioError naming "GameAnalytics.<key>" for a knob of the wrong type; a
        /// remote value that cannot be served is left out with a warning naming it.
        static Options From(const Scenario& scenario);
    };

    SandboxGameAnalytics() = default;
    explicit SandboxGameAnalytics(Options options);

    void Initialize() override;
    void NewProgressionEvent(Partners::GAProgressionStatus status, std::string_view progression01) override;
    void NewDesignEvent(std::string_view eventName) override;
    void NewDesignEvent(std::string_view eventName, float value) override;
    void SetCustomDimension01(std::string_view dimension) override;
    bool IsRemoteConfigsReady() override;
    std::string GetRemoteConfigsValueAsString(std::string_view key, std::string_view defaultValue) override;
    void SubscribeMaxImpressions() override;

    /// A value the simulated server serves for `key`.
    void SetRemoteConfig(std::string key, std::string value);
    /// False simulates a server that never delivers the remote configs.
    void SetServesRemoteConfigs(bool serves);
    bool IsInitialized() const override;
    std::string CustomDimension01() const;
    int InitializeCount() const;
    int MaxImpressionSubscriptions() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> remoteConfigs_;
    bool servesRemoteConfigs_ = true;
    bool initialized_ = false;
    bool remoteConfigsReady_ = false;
    std::string customDimension01_;
    double remoteConfigsLatency_ = 0;
    int initializeCount_ = 0;
    int maxImpressionSubscriptions_ = 0;
    MainThreadQueue queue_;
};

} // namespace Sandbox
