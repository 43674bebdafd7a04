#include "platform/sandbox/SandboxAdjust.h"

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxJournalArgs.h"

namespace Sandbox {

namespace {
void Journal(std::string_view call, nlohmann::ordered_json args = nlohmann::ordered_json::object())
{
    Engine::Application::Current().Journal().Record("Adjust", call, std::move(args));
}

nlohmann::ordered_json Nullable(const std::optional<std::string>& text)
{
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}
} // namespace

nlohmann::ordered_json AttributionJson(const Partners::AdjustAttribution& a)
{
    return {{"trackerToken", Nullable(a.trackerToken)}, {"trackerName", Nullable(a.trackerName)},
            {"network", Nullable(a.network)},           {"campaign", Nullable(a.campaign)},
            {"adgroup", Nullable(a.adgroup)},           {"creative", Nullable(a.creative)},
            {"clickLabel", Nullable(a.clickLabel)},     {"adid", Nullable(a.adid)}};
}

Partners::AdjustAttribution SandboxAdjust::Options::Organic()
{
    Partners::AdjustAttribution organic;
    organic.trackerToken = "sbx0rg";
    organic.trackerName = "Organic";
    organic.network = "Organic";
    organic.campaign = "";
    organic.adgroup = "";
    organic.creative = "";
    organic.clickLabel = "";
    organic.adid = "00000000000000000000000000000000";
    return organic;
}

SandboxAdjust::SandboxAdjust(Options options) : options_(std::move(options))
{}

bool SandboxAdjust::Started() const
{
    std::lock_guard lock(mutex_);
    return starts_ > 0;
}

bool SandboxAdjust::IsStarted() const { return Started(); }

int SandboxAdjust::StartCount() const
{
    std::lock_guard lock(mutex_);
    return starts_;
}

void SandboxAdjust::Start(Partners::AdjustConfig config)
{
    std::optional<Partners::AdjustAttribution> attribution;
    double latency;
    {
        std::lock_guard lock(mutex_);
        ++starts_;
        attribution = options_.attribution;
        latency = options_.attributionLatency;
    }
    Journal("start", {{"appToken", config.appToken},
                      {"environment", Partners::ToString(config.environment)},
                      {"logLevel", Partners::ToString(config.logLevel)},
                      {"attributionCallbacks", config.attributionChanged.size()}});
    if (!attribution) return;
    queue_.Post(latency, [attribution = *attribution, callbacks = std::move(config.attributionChanged)] {
        Journal("attributionChanged", AttributionJson(attribution));
        for (const auto& callback : callbacks)
            if (callback) callback(attribution);
    });
}

void SandboxAdjust::TrackAdRevenue(const Partners::AdjustAdRevenue& r)
{
    // One for every paid ad: written as text, without a JSON object.
    JournalArgs args;
    args.StringOrNull("source", r.source)
        .Number("revenue", r.revenue)
        .String("currency", r.currency)
        .String("placement", r.placement)
        .String("network", r.network)
        .String("unit", r.unit);
    if (!Started()) args.Bool("dropped", true);
    Engine::Application::Current().Journal().RecordText("Adjust", "trackAdRevenue", args.Text());
}

void SandboxAdjust::TrackThirdPartySharing(const Partners::AdjustThirdPartySharing& sharing)
{
    nlohmann::ordered_json options = nlohmann::ordered_json::array();
    for (const auto& [partner, key, value] : sharing.granularOptions)
        options.push_back({{"partner", partner}, {"key", key}, {"value", value}});
    nlohmann::ordered_json args{{"enabled", sharing.enabled ? nlohmann::ordered_json(*sharing.enabled)
                                                            : nlohmann::ordered_json(nullptr)},
                                {"granularOptions", std::move(options)}};
    if (!Started()) args["dropped"] = true;
    Journal("trackThirdPartySharing", std::move(args));
}

void SandboxAdjust::TrackMeasurementConsent(bool consent)
{
    nlohmann::ordered_json args{{"consent", consent}};
    if (!Started()) args["dropped"] = true;
    Journal("trackMeasurementConsent", std::move(args));
}

} // namespace Sandbox
