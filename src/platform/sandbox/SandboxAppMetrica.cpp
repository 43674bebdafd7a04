#include "platform/sandbox/SandboxAppMetrica.h"

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxRemoteValues.h"

namespace Sandbox {

namespace {
void Journal(std::string_view call, nlohmann::ordered_json args)
{
    Engine::Application::Current().Journal().Record("AppMetrica", call, std::move(args));
}
} // namespace

bool SandboxAppMetrica::IsActivated() const
{
    std::lock_guard lock(mutex_);
    return activated_;
}

void SandboxAppMetrica::Activate(const Partners::AppMetricaConfig& c)
{
    {
        std::lock_guard lock(mutex_);
        activated_ = true;
    }
    Journal("activate", {{"apiKey", c.apiKey},
                         {"sessionsAutoTracking", c.sessionsAutoTracking},
                         {"nativeCrashReporting", c.nativeCrashReporting},
                         {"crashReporting", c.crashReporting},
                         {"sessionTimeout", c.sessionTimeout},
                         {"logs", c.logs},
                         {"firstActivationAsUpdate", c.firstActivationAsUpdate}});
}

void SandboxAppMetrica::ReportEvent(std::string_view name)
{
    nlohmann::ordered_json args{{"name", name}};
    if (!IsActivated()) args["dropped"] = true;
    Journal("reportEvent", std::move(args));
}

void SandboxAppMetrica::ReportEvent(std::string_view name, std::string_view json)
{
    nlohmann::ordered_json args{{"name", name}};
    // The SDK takes the parameters as text; a text that is not one JSON object is journalled as it came.
    auto parsed = nlohmann::ordered_json::parse(json, nullptr, false);
    if (parsed.is_object() && JsonDepth(parsed) <= kMaxRemoteDepth)
        args["params"] = std::move(parsed);
    else
        args["invalidParams"] = json;
    if (!IsActivated()) args["dropped"] = true;
    Journal("reportEvent", std::move(args));
}

void SandboxAppMetrica::ReportAdRevenue(const Partners::AppMetricaAdRevenue& r)
{
    // One per paid impression: journalled without building an object.
    const Engine::Journal::Field args[] = {{"adRevenue", r.adRevenue},
                                           {"currency", r.currency},
                                           {"adNetwork", r.adNetwork},
                                           {"adUnitId", r.adUnitId},
                                           {"adPlacementName", r.adPlacementName},
                                           {"adType", Partners::ToString(r.adType)},
                                           {"payload", r.payload},
                                           {"dropped", true}};
    const std::size_t count = IsActivated() ? std::size(args) - 1 : std::size(args);
    Engine::Application::Current().Journal().RecordFields("AppMetrica", "reportAdRevenue", {args, count});
}

void SandboxAppMetrica::ReportExternalAttribution(Partners::AppMetricaAttributionSource source,
                                                  const nlohmann::ordered_json& attribution)
{
    nlohmann::ordered_json args{{"source", Partners::ToString(source)}, {"attribution", attribution}};
    if (!IsActivated()) args["dropped"] = true;
    Journal("reportExternalAttribution", std::move(args));
}

void SandboxAppMetrica::ReportUnhandledException(const Partners::AppMetricaError& error)
{
    Journal("reportUnhandledException",
            {{"type", error.type}, {"message", error.message}, {"stackTrace", error.stackTrace}});
}

} // namespace Sandbox
