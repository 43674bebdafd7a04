#pragma once

#include "platform/partners/Partners.h"

#include <string>
#include <string_view>

namespace Partners {

/// Where a progression event puts the player in a level.
enum class GAProgressionStatus
{
    Undefined,
    Start,
    Complete,
    Fail
};

inline std::string_view ToString(GAProgressionStatus status)
{
    switch (status) {
    case GAProgressionStatus::Start:
        return "Start";
    case GAProgressionStatus::Complete:
        return "Complete";
    case GAProgressionStatus::Fail:
        return "Fail";
    case GAProgressionStatus::Undefined:
        break;
    }
    return "Undefined";
}

/// The GameAnalytics SDK as the game calls it: progression and design events, the custom
/// dimension, the remote configs and the impression-level revenue it takes from MAX. Main
/// thread, except that events and the custom dimension may also be sent from a partner's
/// callback thread.
class IGameAnalytics
{
public:
    virtual ~IGameAnalytics() = default;

    static IGameAnalytics& Null();

    virtual void Initialize() = 0;
    /// True once Initialize has run.
    virtual bool IsInitialized() const = 0;

    /// `progression01` names the level, for example "Level_0".
    virtual void NewProgressionEvent(GAProgressionStatus status, std::string_view progression01) = 0;
    /// `eventName` is a colon-separated path, for example "TaptoPlay:LevelNo_0".
    virtual void NewDesignEvent(std::string_view eventName) = 0;
    virtual void NewDesignEvent(std::string_view eventName, float value) = 0;
    virtual void SetCustomDimension01(std::string_view dimension) = 0;

    /// True once the remote configs of this session have arrived.
    virtual bool IsRemoteConfigsReady() = 0;
    /// The remote config value of `key`, or `defaultValue` when there is none (or none yet).
    virtual std::string GetRemoteConfigsValueAsString(std::string_view key,
                                                      std::string_view defaultValue) = 0;
    /// From now on every MAX impression-level revenue event is reported to GameAnalytics.
    virtual void SubscribeMaxImpressions() = 0;
};

class NullGameAnalytics final : public IGameAnalytics
{
public:
    void Initialize() override {}
    bool IsInitialized() const override { return false; }
    void NewProgressionEvent(GAProgressionStatus, std::string_view) override {}
    void NewDesignEvent(std::string_view) override {}
    void NewDesignEvent(std::string_view, float) override {}
    void SetCustomDimension01(std::string_view) override {}
    bool IsRemoteConfigsReady() override { return false; }
    std::string GetRemoteConfigsValueAsString(std::string_view, std::string_view defaultValue) override
    {
        return std::string(defaultValue);
    }
    void SubscribeMaxImpressions() override {}
};

inline IGameAnalytics& IGameAnalytics::Null()
{
    static NullGameAnalytics analytics;
    return analytics;
}

} // namespace Partners
