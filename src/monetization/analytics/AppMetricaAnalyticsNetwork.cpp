/*
 * Sends events and ad revenue to AppMetrica, which is activated as soon as the object is
 * constructed. Event parameters arrive as a JSON object, a list of words or finished text, and
 * each form is reduced to a name plus one JSON text before it is reported. Every send first checks
 * that activation has gone through and otherwise drops the call without caching it.
 */
#include "monetization/analytics/AppMetricaAnalyticsNetwork.h"

#include "monetization/analytics/AnalyticsConfigurations.h"
#include "monetization/analytics/AnalyticsJson.h"
#include "monetization/sdk/Message.h"

#include <fmt/format.h>

namespace Monetization::Runtime::Analytics {

using Logger::Message;
using Logger::Tag;

namespace {
constexpr std::string_view kSdkVersion = "5.3.6";
} // namespace

// Loads the settings and activates in one go, so creating the object is what starts AppMetrica.
// Fields missing from the asset keep their defaults, for example a session timeout of 10.
AppMetricaAnalyticsNetwork::AppMetricaAnalyticsNetwork()
{
    const AppMetricaConfiguration settings = AppMetricaConfiguration::Load();
    Partners::AppMetricaConfig config;
    config.apiKey = settings.ApiKey;
    config.sessionsAutoTracking = settings.SessionsAutoTracking;
    config.nativeCrashReporting = settings.NativeCrashReporting;
    config.crashReporting = settings.CrashReporting;
    config.sessionTimeout = settings.SessionTimeout;
    config.logs = settings.Logs;
    config.firstActivationAsUpdate = false;
    Partners::Get<Partners::IAppMetrica>().Activate(config);
    // Set after Activate returns, since the send methods use it as their gate.
    isInitialized_ = true;
}

void AppMetricaAnalyticsNetwork::SendEvent(std::string_view name)
{
    if (!isInitialized_) return;
    Partners::Get<Partners::IAppMetrica>().ReportEvent(name);
}

void AppMetricaAnalyticsNetwork::SendEvent(std::string_view name, const AnalyticsParameters& parameters)
{
    if (!isInitialized_) return;
    // Null means no parameters at all, so the event goes out by name. Without this check
    // ParametersText would turn null into "{}".
    if (parameters.is_null()) {
        SendEvent(name);
        return;
    }
    // Checked before ParametersText, whose dump recurses once per level. A document with 33 levels
    // is refused, one with 32 is sent.
    if (ParameterDepth(parameters) > kMaxParameterDepth) {
        Message::LogWarning(Tag::Appmetrica, fmt::format("Event '{}': parameters nested deeper than {} levels are "
                                                         "not sent",
                                                         name, kMaxParameterDepth));
        // Only the parameters are lost; the event itself is still counted under its name.
        SendEvent(name);
        return;
    }
    // Parameters that are not an object, such as an array, go out as "{}".
    Partners::Get<Partners::IAppMetrica>().ReportEvent(name, ParametersText(parameters));
}

void AppMetricaAnalyticsNetwork::SendEvent(std::string_view name, std::span<const std::string> parameters)
{
    if (!isInitialized_) return;
    // Unlike null parameters, an empty word list drops the whole event, because NestedJsonText
    // would give an empty text, which is not valid JSON.
    if (parameters.empty()) {
        Message::LogWarning(Tag::Appmetrica, fmt::format("Event '{}' has an empty parameter array; not sent", name));
        return;
    }
    Partners::Get<Partners::IAppMetrica>().ReportEvent(name, GetJsonFromParams(parameters));
}

// The text goes out unchanged; making it valid JSON is up to the caller.
void AppMetricaAnalyticsNetwork::SendEvent(std::string_view name, std::string_view json)
{
    if (!isInitialized_) return;
    Partners::Get<Partners::IAppMetrica>().ReportEvent(name, json);
}

std::string AppMetricaAnalyticsNetwork::GetJsonFromParams(std::span<const std::string> data)
{
    return NestedJsonText(data);
}

Partners::AppMetricaAdType AppMetricaAnalyticsNetwork::GetAdType(Ads::AdFormat format)
{
    switch (format) {
    case Ads::AdFormat::Interstitial:
        return Partners::AppMetricaAdType::Interstitial;
    case Ads::AdFormat::Rewarded:
        return Partners::AppMetricaAdType::Rewarded;
    case Ads::AdFormat::Banner:
    // AppMetrica's types as used here make no difference for collapsible banners, so both kinds
    // are counted as Banner.
    case Ads::AdFormat::CollapsibleBanner:
        return Partners::AppMetricaAdType::Banner;
    case Ads::AdFormat::MRec:
        return Partners::AppMetricaAdType::Mrec;
    // App-open ads are named on purpose and share the final return with values outside the enum:
    // both become Other.
    case Ads::AdFormat::AppOpen:
        break;
    }
    return Partners::AppMetricaAdType::Other;
}

void AppMetricaAnalyticsNetwork::ReportAdRevenue(const Ads::AdRevenueInfo& info)
{
    if (!isInitialized_) return;
    Partners::AppMetricaAdRevenue revenue;
    revenue.adRevenue = info.Revenue;
    revenue.currency = info.Currency;
    revenue.adNetwork = info.AdSource;
    revenue.adUnitId = info.AdUnitName;
    revenue.adPlacementName = info.AdPlacement;
    revenue.adType = GetAdType(info.AdFormat);
    // The payload holds a single pair, with the version text as the key and the ad platform as the
    // value. Anything reading the payload has to look the platform up under that key, so changing
    // the constant changes the key.
    revenue.payload = {{std::string(kSdkVersion), info.Platform}};
    Partners::Get<Partners::IAppMetrica>().ReportAdRevenue(revenue);
}

} // namespace Monetization::Runtime::Analytics
