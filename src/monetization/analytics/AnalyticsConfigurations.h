#pragma once

#include "platform/partners/Adjust.h"

#include <string>

namespace Monetization::Runtime::Analytics {

/// The Adjust app settings, the configuration asset "Configurations/AdjustToken".
struct AdjustConfiguration
{
    static constexpr std::string_view Path = "Configurations/AdjustToken";

    std::string AppToken;
    Partners::AdjustEnvironment Environment = Partners::AdjustEnvironment::Sandbox;
    Partners::AdjustLogLevel LogLevel = Partners::AdjustLogLevel::Info;

    /// The asset from the content pack; the defaults (with an error naming the file and
    /// field) when it is missing or a field has the wrong type or an unknown value.
    static AdjustConfiguration Load();
};

/// The AppMetrica activation settings, the configuration asset "Configurations/AppMetricaSettings".
struct AppMetricaConfiguration
{
    static constexpr std::string_view Path = "Configurations/AppMetricaSettings";

    std::string ApiKey;
    bool Logs = false;
    bool CrashReporting = true;
    bool NativeCrashReporting = true;
    bool SessionsAutoTracking = true;
    int SessionTimeout = 10;

    static AppMetricaConfiguration Load();
};

} // namespace Monetization::Runtime::Analytics
