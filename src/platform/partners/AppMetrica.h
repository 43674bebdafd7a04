#pragma once

#include "platform/partners/Partners.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Partners {

/// An exception as AppMetrica's crash reports show it.
struct AppMetricaError
{
    std::string type;
    std::string message;
    std::string stackTrace;
};

/// What AppMetrica is activated with.
struct AppMetricaConfig
{
    std::string apiKey;
    bool sessionsAutoTracking = true;
    bool nativeCrashReporting = true;
    bool crashReporting = true;
    int sessionTimeout = 10;
    bool logs = false;
    bool firstActivationAsUpdate = false;
};

enum class AppMetricaAdType { Native, Banner, Mrec, Interstitial, Rewarded, Other };

inline std::string_view ToString(AppMetricaAdType type)
{
    switch (type) {
    case AppMetricaAdType::Native:
        return "Native";
    case AppMetricaAdType::Banner:
        return "Banner";
    case AppMetricaAdType::Mrec:
        return "Mrec";
    case AppMetricaAdType::Interstitial:
        return "Interstitial";
    case AppMetricaAdType::Rewarded:
        return "Rewarded";
    case AppMetricaAdType::Other:
        break;
    }
    return "Other";
}

/// One paid ad impression.
struct AppMetricaAdRevenue
{
    double adRevenue = 0;
    std::string currency;
    std::optional<std::string> adNetwork;
    std::optional<std::string> adUnitId;
    std::optional<std::string> adPlacementName;
    AppMetricaAdType adType = AppMetricaAdType::Other;
    std::map<std::string, std::string> payload;
};

/// Who an external attribution comes from.
enum class AppMetricaAttributionSource { Adjust, AppsFlyer, Kochava, Tenjin, Airbridge, Singular };

inline std::string_view ToString(AppMetricaAttributionSource source)
{
    switch (source) {
    case AppMetricaAttributionSource::Adjust:
        return "Adjust";
    case AppMetricaAttributionSource::AppsFlyer:
        return "AppsFlyer";
    case AppMetricaAttributionSource::Kochava:
        return "Kochava";
    case AppMetricaAttributionSource::Tenjin:
        return "Tenjin";
    case AppMetricaAttributionSource::Airbridge:
        return "Airbridge";
    case AppMetricaAttributionSource::Singular:
        break;
    }
    return "Singular";
}

/// The AppMetrica analytics SDK. Any thread may call it; reports before Activate are dropped.
class IAppMetrica
{
public:
    virtual ~IAppMetrica() = default;

    static IAppMetrica& Null();

    virtual void Activate(const AppMetricaConfig& config) = 0;
    virtual void ReportEvent(std::string_view name) = 0;
    /// `json` is the event's parameters as one JSON object text.
    virtual void ReportEvent(std::string_view name, std::string_view json) = 0;
    virtual void ReportAdRevenue(const AppMetricaAdRevenue& revenue) = 0;
    /// `attribution` is the partner's attribution record as a JSON object.
    virtual void ReportExternalAttribution(AppMetricaAttributionSource source,
                                           const nlohmann::ordered_json& attribution) = 0;
    /// Reports an exception that the app caught at its top level and survived.
    virtual void ReportUnhandledException(const AppMetricaError& error) = 0;
};

class NullAppMetrica : public IAppMetrica
{
public:
    void Activate(const AppMetricaConfig&) override {}
    void ReportEvent(std::string_view) override {}
    void ReportEvent(std::string_view, std::string_view) override {}
    void ReportAdRevenue(const AppMetricaAdRevenue&) override {}
    void ReportExternalAttribution(AppMetricaAttributionSource, const nlohmann::ordered_json&) override {}
    void ReportUnhandledException(const AppMetricaError&) override {}
};

inline IAppMetrica& IAppMetrica::Null()
{
    static NullAppMetrica metrica;
    return metrica;
}

} // namespace Partners
