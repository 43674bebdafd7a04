/*
 * Connects Adjust to the rest of analytics in both directions. Outwards, a one-time start loads
 * the configuration and launches the SDK, after which each paid impression is copied into an
 * Adjust revenue record. Inwards, an attribution reaches two callbacks registered before the
 * start: one classifies it and sends GameAnalytics a dimension and two design events, the other
 * passes the raw fields to AppMetrica. Two atomic flags keep this in order: one admits a single
 * start, the other opens revenue reporting once that start has finished.
 */
#include "monetization/analytics/AdjustAnalyticsNetwork.h"

#include "monetization/analytics/AnalyticsConfigurations.h"
#include "monetization/analytics/ConsentRegistration.h"
#include "monetization/sdk/Message.h"
#include "platform/engine/Application.h"
#include "platform/partners/AppMetrica.h"
#include "platform/partners/GameAnalytics.h"

#include <algorithm>
#include <cctype>

namespace Monetization::Runtime::Analytics {

using Logger::Message;
using Logger::Tag;

namespace {
std::string Text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// GameAnalytics splits a design-event id at colons, so text from outside must not bring its own:
// "US:Spring" becomes "US_Spring".
std::string Part(std::string text)
{
    std::replace(text.begin(), text.end(), ':', '_');
    return text;
}

// Keeps a missing field apart from an empty one: no value becomes JSON null, while an empty string
// stays "". Text() merges the two.
nlohmann::ordered_json Nullable(const std::optional<std::string>& text)
{
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

void ReportToAppMetrica(const Partners::AdjustAttribution& a)
{
    Partners::Get<Partners::IAppMetrica>().ReportExternalAttribution(
        Partners::AppMetricaAttributionSource::Adjust,
        {{"trackerToken", Nullable(a.trackerToken)}, {"trackerName", Nullable(a.trackerName)},
         {"network", Nullable(a.network)},           {"campaign", Nullable(a.campaign)},
         {"adgroup", Nullable(a.adgroup)},           {"creative", Nullable(a.creative)},
         {"clickLabel", Nullable(a.clickLabel)},     {"adid", Nullable(a.adid)}});
}
} // namespace

void AdjustAnalyticsNetwork::Initialize()
{
    // exchange sets the flag and returns its old value in one step, so of two simultaneous callers
    // just one gets past this line.
    if (started_.exchange(true)) return; // Adjust starts once per process
    Message::Log(Tag::Adjust, "Initiazling...");
    const AdjustConfiguration configuration = AdjustConfiguration::Load();
    Partners::AdjustConfig config;
    config.appToken = configuration.AppToken;
    config.environment = configuration.Environment;
    config.logLevel = configuration.LogLevel;
    // Both callbacks must be in the config before it is moved into Start. They are plain static
    // functions, so they do not depend on the lifetime of this object.
    config.attributionChanged.push_back(&AdjustAnalyticsNetwork::OnAttributionChanged);
    config.attributionChanged.push_back(&ReportToAppMetrica);
    Partners::Get<Partners::IAdjust>().Start(std::move(config));
    RegisterAdjustConsent();
    // Set last: until here ReportAdRevenue drops impressions, so none is sent to Adjust before
    // Start and the consent registration have returned.
    isInitialized_ = true;
    Message::Log(Tag::Adjust, "Initiazed...");
}

// Pure function of the attribution. With network "Google Ads", campaign "US:1", tracker name
// "Google::x" and token "abc", the channel is "google ads", the kind "google_ads", and the events
// are UserNetwork:'google ads':'US_1' and UserTracker:'google_ads':'abc'.
AdjustAnalyticsNetwork::UserSource AdjustAnalyticsNetwork::Classify(const Partners::AdjustAttribution& a)
{
    UserSource source;
    const std::string network = Text(a.network);
    source.channel = network.empty() ? "organic" : Lower(network);
    const std::string tracker = Lower(Text(a.trackerName));
    // The first match wins, so a name holding both "google" and "applovin" counts as google_ads.
    // An empty name gives "unknown", whereas a name that matches nothing gives "organic".
    if (tracker.empty())
        source.trackerKind = "unknown";
    else if (tracker.find("google") != std::string::npos)
        source.trackerKind = "google_ads";
    else if (tracker.find("applovin") != std::string::npos)
        source.trackerKind = "applovin";
    else if (tracker.find("mintegral") != std::string::npos)
        source.trackerKind = "mintegral";
    else
        source.trackerKind = "organic";
    source.networkEvent = "UserNetwork:'" + Part(source.channel) + "':'" + Part(Text(a.campaign)) + "'";
    source.trackerEvent = "UserTracker:'" + Part(source.trackerKind) + "':'" + Part(Text(a.trackerToken)) + "'";
    return source;
}

void AdjustAnalyticsNetwork::OnAttributionChanged(const Partners::AdjustAttribution& a)
{
    Engine::Debug::Log("GA Attribution");
    const UserSource source = Classify(a);
    auto& ga = Partners::Get<Partners::IGameAnalytics>();
    // The dimension is set before the two events so that they are already sent under the new
    // tracker kind.
    ga.SetCustomDimension01(source.trackerKind);
    ga.NewDesignEvent(source.networkEvent);
    ga.NewDesignEvent(source.trackerEvent);
    Engine::Debug::Log("Adjust Attribution Called");
    Engine::Debug::Log("Network: " + Text(a.network));
    Engine::Debug::Log("Campaign: " + Text(a.campaign));
    Engine::Debug::Log("Adgroup: " + Text(a.adgroup));
    Engine::Debug::Log("Creative: " + Text(a.creative));
}

std::optional<std::string> AdjustAnalyticsNetwork::GetAdSource(std::string_view adPlatform)
{
    if (adPlatform == Ads::AdPlatforms::APPLOVIN) return "applovin_max_sdk";
    if (adPlatform == Ads::AdPlatforms::ADMOB) return "admob_sdk";
    return std::nullopt;
}

void AdjustAnalyticsNetwork::ReportAdRevenue(const Ads::AdRevenueInfo& info)
{
    // Impressions reported before the start has finished are dropped, not cached.
    if (!IsInitialized()) return;
    Partners::AdjustAdRevenue revenue;
    // The source stays empty for a platform other than AppLovin or Admob; the record is still
    // tracked.
    revenue.source = GetAdSource(info.Platform);
    revenue.revenue = info.Revenue;
    revenue.currency = info.Currency;
    revenue.placement = info.AdPlacement;
    revenue.network = info.AdSource;
    revenue.unit = info.AdUnitName;
    Partners::Get<Partners::IAdjust>().TrackAdRevenue(revenue);
}

} // namespace Monetization::Runtime::Analytics
