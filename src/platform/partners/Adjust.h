#pragma once

#include "platform/partners/Partners.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Partners {

enum class AdjustEnvironment { Sandbox, Production };
enum class AdjustLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

inline std::string_view ToString(AdjustEnvironment environment)
{
    return environment == AdjustEnvironment::Production ? "Production" : "Sandbox";
}

inline std::string_view ToString(AdjustLogLevel level)
{
    switch (level) {
    case AdjustLogLevel::Verbose:
        return "Verbose";
    case AdjustLogLevel::Debug:
        return "Debug";
    case AdjustLogLevel::Info:
        return "Info";
    case AdjustLogLevel::Warn:
        return "Warn";
    case AdjustLogLevel::Error:
        return "Error";
    case AdjustLogLevel::Assert:
        return "Assert";
    case AdjustLogLevel::Suppress:
        break;
    }
    return "Suppress";
}

/// Where the install came from. Any field may be missing (null), as Adjust sends them.
struct AdjustAttribution
{
    std::optional<std::string> trackerToken;
    std::optional<std::string> trackerName;
    std::optional<std::string> network;
    std::optional<std::string> campaign;
    std::optional<std::string> adgroup;
    std::optional<std::string> creative;
    std::optional<std::string> clickLabel;
    std::optional<std::string> adid;
};

/// What Start is given. The attribution callbacks run in order, on Adjust's own thread.
struct AdjustConfig
{
    std::string appToken;
    AdjustEnvironment environment = AdjustEnvironment::Sandbox;
    AdjustLogLevel logLevel = AdjustLogLevel::Info;
    std::vector<std::function<void(const AdjustAttribution&)>> attributionChanged;
};

/// One paid ad impression. A missing source is sent as Adjust's unknown source.
struct AdjustAdRevenue
{
    std::optional<std::string> source;
    double revenue = 0;
    std::string currency;
    std::string placement;
    std::string network;
    std::string unit;
};

/// A third-party sharing record: an enabled state (unset leaves it as it was) and
/// granular options as (partner, key, value), in the order added.
struct AdjustThirdPartySharing
{
    std::optional<bool> enabled;
    std::vector<std::tuple<std::string, std::string, std::string>> granularOptions;

    void AddGranularOption(std::string partner, std::string key, std::string value)
    {
        granularOptions.emplace_back(std::move(partner), std::move(key), std::move(value));
    }
};

/// The Adjust attribution SDK. Any thread may call it; calls before Start are dropped.
class IAdjust
{
public:
    virtual ~IAdjust() = default;
    static IAdjust& Null();

    virtual void Start(AdjustConfig config) = 0;
    virtual void TrackAdRevenue(const AdjustAdRevenue& revenue) = 0;
    virtual void TrackThirdPartySharing(const AdjustThirdPartySharing& sharing) = 0;
    virtual void TrackMeasurementConsent(bool consent) = 0;
};

class NullAdjust final : public IAdjust
{
public:
    void Start(AdjustConfig) override {}
    void TrackAdRevenue(const AdjustAdRevenue&) override {}
    void TrackThirdPartySharing(const AdjustThirdPartySharing&) override {}
    void TrackMeasurementConsent(bool) override {}
};

inline IAdjust& IAdjust::Null()
{
    static NullAdjust adjust;
    return adjust;
}

} // namespace Partners
