/*
 * Journals progression and design events, and simulates remote configs that become ready some time
 * after Initialize. Readiness comes from Initialize, at once or through a delayed completion on
 * the queue, or from SetServesRemoteConfigs. Until then lookups return the caller's default, even
 * for keys already in the map. The mutex guards the state and is released before journalling.
 * Events are journalled whether or not Initialize has been called.
 */
#include "platform/sandbox/SandboxGameAnalytics.h"

#include "platform/engine/Application.h"

#include <fmt/format.h>
#include <string>

namespace Sandbox {

namespace {
void Journal(std::string_view call, nlohmann::ordered_json args)
{
    Engine::Application::Current().Journal().Record("GameAnalytics", call, std::move(args));
}

/// A float as the number it was written as (0.1f journals as 0.1, not 0.100000001).
double ShortestDouble(float value)
{
    // fmt prints the fewest digits that read back as the same float; parsing them as a double
    // avoids the extra digits a plain cast would carry over.
    return std::stod(fmt::format("{}", value));
}
} // namespace

SandboxGameAnalytics::SandboxGameAnalytics(Options options)
    : remoteConfigs_(std::move(options.remoteConfigs)), servesRemoteConfigs_(options.servesRemoteConfigs),
      remoteConfigsLatency_(options.remoteConfigsLatency)
{}

void SandboxGameAnalytics::Initialize()
{
    bool readyNow = false;
    bool readyLater = false;
    {
        std::lock_guard lock(mutex_);
        initialized_ = true;
        ++initializeCount_;
        // Decides under the lock and acts after it. A latency of 0 or less makes the configs ready
        // within this call, while 2.0 posts a completion for later. Once they are ready, a further
        // Initialize is counted and journalled but announces nothing.
        if (servesRemoteConfigs_ && !remoteConfigsReady_) {
            readyNow = remoteConfigsLatency_ <= 0;
            readyLater = !readyNow;
            if (readyNow) remoteConfigsReady_ = true;
        }
    }
    // Written before any readiness entry, so this call's "initialize" comes first in the journal.
    Journal("initialize", nlohmann::ordered_json::object());
    if (readyNow) Journal("remoteConfigsReady", nlohmann::ordered_json::object());
    if (readyLater)
        queue_.Post(remoteConfigsLatency_, [this] {
            {
                std::lock_guard lock(mutex_);
                // Checked again because things may have changed during the wait: serving may have
                // been switched off, or the configs made ready by SetServesRemoteConfigs or by the
                // completion of another Initialize. Then this one ends without an entry, which
                // avoids a second announcement.
                if (!servesRemoteConfigs_ || remoteConfigsReady_) return;
                remoteConfigsReady_ = true;
            }
            Journal("remoteConfigsReady", nlohmann::ordered_json::object());
        });
}

void SandboxGameAnalytics::SubscribeMaxImpressions()
{
    {
        std::lock_guard lock(mutex_);
        ++maxImpressionSubscriptions_;
    }
    Journal("subscribeMaxImpressions", nlohmann::ordered_json::object());
}

int SandboxGameAnalytics::InitializeCount() const
{
    std::lock_guard lock(mutex_);
    return initializeCount_;
}

int SandboxGameAnalytics::MaxImpressionSubscriptions() const
{
    std::lock_guard lock(mutex_);
    return maxImpressionSubscriptions_;
}

void SandboxGameAnalytics::NewProgressionEvent(Partners::GAProgressionStatus status,
                                               std::string_view progression01)
{
    Journal("progression", {{"status", Partners::ToString(status)}, {"progression", progression01}});
}

void SandboxGameAnalytics::NewDesignEvent(std::string_view eventName)
{
    Journal("design", {{"event", eventName}});
}

void SandboxGameAnalytics::NewDesignEvent(std::string_view eventName, float value)
{
    // The "value" key is present even for 0, which tells this entry from one made by the overload
    // without a value.
    Journal("design", {{"event", eventName}, {"value", ShortestDouble(value)}});
}

void SandboxGameAnalytics::SetCustomDimension01(std::string_view dimension)
{
    {
        std::lock_guard lock(mutex_);
        customDimension01_ = dimension;
    }
    Journal("customDimension01", {{"dimension", dimension}});
}

bool SandboxGameAnalytics::IsRemoteConfigsReady()
{
    std::lock_guard lock(mutex_);
    return remoteConfigsReady_;
}

std::string SandboxGameAnalytics::GetRemoteConfigsValueAsString(std::string_view key,
                                                                std::string_view defaultValue)
{
    std::string value(defaultValue);
    {
        std::lock_guard lock(mutex_);
        // A stored value counts only once the configs are ready, and then an empty one still wins
        // over the default. The journal gets both the default and the result, so a fallback can be
        // seen there.
        if (remoteConfigsReady_)
            if (auto it = remoteConfigs_.find(key); it != remoteConfigs_.end()) value = it->second;
    }
    Journal("getRemoteConfigsValueAsString", {{"key", key}, {"default", defaultValue}, {"result", value}});
    return value;
}

void SandboxGameAnalytics::SetRemoteConfig(std::string key, std::string value)
{
    std::lock_guard lock(mutex_);
    // Adds or overwrites the key. If the configs are already ready, the next lookup sees it
    // without another Initialize.
    remoteConfigs_[std::move(key)] = std::move(value);
}

void SandboxGameAnalytics::SetServesRemoteConfigs(bool serves)
{
    std::lock_guard lock(mutex_);
    servesRemoteConfigs_ = serves;
    // Switching off withdraws readiness at once, so lookups return defaults again while the stored
    // values remain. Switching on after Initialize makes them ready immediately, with no latency
    // and no journal entry. Before Initialize just the switch is stored, and Initialize acts on it
    // later.
    if (!serves)
        remoteConfigsReady_ = false;
    else if (initialized_)
        remoteConfigsReady_ = true;
}

bool SandboxGameAnalytics::IsInitialized() const
{
    std::lock_guard lock(mutex_);
    return initialized_;
}

std::string SandboxGameAnalytics::CustomDimension01() const
{
    // Copied under the lock, so the caller's string is independent of later changes.
    std::lock_guard lock(mutex_);
    return customDimension01_;
}

} // namespace Sandbox
