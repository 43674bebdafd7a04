#include "platform/sandbox/SandboxFirebase.h"

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxJournalArgs.h"

#include <fmt/format.h>

namespace Sandbox {

namespace {
using Partners::FirebaseTaskResult;

void Journal(std::string_view call, nlohmann::ordered_json args = nlohmann::ordered_json::object())
{
    Engine::Application::Current().Journal().Record("Firebase", call, std::move(args));
}

std::string_view ToString(SandboxFirebase::FetchOutcome outcome)
{
    switch (outcome) {
    case SandboxFirebase::FetchOutcome::Success:
        return "success";
    case SandboxFirebase::FetchOutcome::Failure:
        return "failure";
    case SandboxFirebase::FetchOutcome::Throttled:
        return "throttled";
    case SandboxFirebase::FetchOutcome::Hang:
        break;
    }
    return "hang";
}

std::string DefaultText(const Partners::FirebaseDefault& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        value);
}

nlohmann::ordered_json ParametersJson(std::span<const Partners::FirebaseParameter> parameters)
{
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    return params;
}
} // namespace

SandboxFirebase::SandboxFirebase(Options options) : options_(std::move(options)), random_(options_.seed)
{}

bool SandboxFirebase::Available() const
{
    return reported_ == Partners::FirebaseDependencyStatus::Available;
}

void SandboxFirebase::CheckAndFixDependenciesAsync(std::function<void(Partners::FirebaseDependencyStatus)> onComplete)
{
    Journal("checkAndFixDependencies");
    queue_.Post(options_.dependencyLatency, [this, onComplete = std::move(onComplete)] {
        Partners::FirebaseDependencyStatus status;
        {
            std::lock_guard lock(mutex_);
            status = options_.dependencyStatus;
            reported_ = status;
        }
        Journal("dependencyStatus", {{"status", Partners::ToString(status)}});
        if (onComplete) onComplete(status);
    });
}

void SandboxFirebase::SetAnalyticsCollectionEnabled(bool enabled)
{
    {
        std::lock_guard lock(mutex_);
        if (Available()) collectionEnabled_ = enabled;
    }
    Journal("setAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

void SandboxFirebase::SetConsent(
    const std::vector<std::pair<Partners::FirebaseConsentType, Partners::FirebaseConsentStatus>>& consent)
{
    nlohmann::ordered_json args = nlohmann::ordered_json::object();
    for (auto [type, status] : consent) args[std::string(Partners::ToString(type))] = Partners::ToString(status);
    Journal("setConsent", {{"consent", std::move(args)}});
}

void SandboxFirebase::LogEvent(std::string_view name)
{
    LogEvent(name, {});
}

void SandboxFirebase::LogEvent(std::string_view name, std::span<const Partners::FirebaseParameter> parameters)
{
    // Events come many times a level: their args are written as text, but for a repeated
    // parameter name, which the object keeps once (the last value in the first place).
    bool repeated = false;
    for (std::size_t i = 0; i < parameters.size() && !repeated; ++i)
        for (std::size_t j = 0; j < i && !repeated; ++j) repeated = parameters[i].name == parameters[j].name;
    JournalArgs args;
    args.String("name", name);
    if (repeated) {
        args.Raw("params", ParametersJson(parameters).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    } else if (!parameters.empty()) {
        JournalArgs params;
        for (const auto& p : parameters) {
            if (const auto* i = std::get_if<std::int64_t>(&p.value))
                params.Integer(p.name, *i);
            else if (const auto* d = std::get_if<double>(&p.value))
                params.Number(p.name, *d);
            else
                params.String(p.name, std::get<std::string>(p.value));
        }
        args.Raw("params", params.Text());
    }
    bool dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = !Available() || !collectionEnabled_;
        if (!dropped) {
            logged_.push_back(args.Text());
            if (logged_.size() > kKeptEvents) logged_.pop_front();
        }
    }
    if (dropped) args.Bool("dropped", true);
    Engine::Application::Current().Journal().RecordText("Firebase", "logEvent", args.Text());
}

void SandboxFirebase::SetUserProperty(std::string_view name, std::string_view value)
{
    Journal("setUserProperty", {{"name", name}, {"value", value}});
}

void SandboxFirebase::SetDefaultsAsync(std::map<std::string, Partners::FirebaseDefault> defaults,
                                       std::function<void(const FirebaseTaskResult&)> onComplete)
{
    nlohmann::ordered_json args = nlohmann::ordered_json::object();
    std::map<std::string, std::string, std::less<>> texts;
    for (const auto& entry : defaults) {
        // A named reference: clang 14 cannot capture a structured binding.
        const std::string& key = entry.first;
        texts[key] = DefaultText(entry.second);
        std::visit([&](const auto& v) { args[key] = v; }, entry.second);
    }
    Journal("setDefaults", {{"defaults", std::move(args)}});
    queue_.Post(0, [this, texts = std::move(texts), onComplete = std::move(onComplete)]() mutable {
        {
            std::lock_guard lock(mutex_);
            defaults_ = std::move(texts);
        }
        Journal("setDefaultsComplete");
        if (onComplete) onComplete(FirebaseTaskResult{});
    });
}

void SandboxFirebase::FetchAsync(double cacheExpirationSeconds, std::function<void(const FirebaseTaskResult&)> onComplete)
{
    double latency;
    FetchOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = options_.fetch;
        const double jitter = std::max(0.0, options_.fetchLatencyJitter);
        latency = options_.fetchLatency + std::uniform_real_distribution<double>(0, jitter)(random_);
    }
    Journal("fetch", {{"cacheExpiration", cacheExpirationSeconds}});
    if (outcome == FetchOutcome::Hang) return; // the server never answers
    queue_.Post(latency, [this, outcome, onComplete = std::move(onComplete)] {
        FirebaseTaskResult result;
        {
            std::lock_guard lock(mutex_);
            if (outcome == FetchOutcome::Success) {
                fetched_ = {options_.server.begin(), options_.server.end()};
                hasFetched_ = true;
                info_.lastFetchStatus = Partners::FirebaseLastFetchStatus::Success;
                // A fixed epoch plus the engine's real clock keeps runs reproducible.
                info_.fetchTime = 1767225600 + static_cast<std::int64_t>(Engine::Application::Current().Time().realtime());
            } else {
                info_.lastFetchStatus = Partners::FirebaseLastFetchStatus::Failure;
                info_.lastFetchFailureReason = outcome == FetchOutcome::Throttled
                                                   ? Partners::FirebaseFetchFailureReason::Throttled
                                                   : Partners::FirebaseFetchFailureReason::Error;
                result.isFaulted = true;
                result.error = outcome == FetchOutcome::Throttled ? "Fetch throttled." : "Fetch failed.";
            }
        }
        Journal("fetchComplete", {{"outcome", ToString(outcome)}});
        if (onComplete) onComplete(result);
    });
}

void SandboxFirebase::ActivateAsync(std::function<void(const FirebaseTaskResult&, bool)> onComplete)
{
    Journal("activate");
    queue_.Post(0, [this, onComplete = std::move(onComplete)] {
        bool activated;
        {
            std::lock_guard lock(mutex_);
            activated = hasFetched_;
            if (hasFetched_) active_ = std::move(fetched_);
            fetched_.clear();
            hasFetched_ = false;
        }
        Journal("activateComplete", {{"activated", activated}});
        if (onComplete) onComplete(FirebaseTaskResult{}, activated);
    });
}

Partners::FirebaseConfigInfo SandboxFirebase::Info()
{
    std::lock_guard lock(mutex_);
    return info_;
}

Partners::FirebaseConfigValue SandboxFirebase::GetValue(std::string_view key)
{
    Partners::FirebaseConfigValue value;
    {
        std::lock_guard lock(mutex_);
        if (auto it = active_.find(key); it != active_.end())
            value = {it->second, Partners::FirebaseValueSource::RemoteValue};
        else if (auto def = defaults_.find(key); def != defaults_.end())
            value = {def->second, Partners::FirebaseValueSource::DefaultValue};
    }
    // Asked many times a level: journalled without building an object.
    Engine::Application::Current().Journal().RecordStrings(
        "Firebase", "getValue", {{"key", key}, {"value", value.text}, {"source", Partners::ToString(value.source)}});
    return value;
}

void SandboxFirebase::SetServerValue(std::string key, std::string text)
{
    std::lock_guard lock(mutex_);
    options_.server[std::move(key)] = std::move(text);
}

std::vector<nlohmann::ordered_json> SandboxFirebase::LoggedEvents() const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::ordered_json> events;
    events.reserve(logged_.size());
    for (const auto& text : logged_) events.push_back(nlohmann::ordered_json::parse(text));
    return events;
}

bool SandboxFirebase::CollectionEnabled() const
{
    std::lock_guard lock(mutex_);
    return collectionEnabled_;
}

} // namespace Sandbox
