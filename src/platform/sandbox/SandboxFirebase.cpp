/*
 * Simulates a dependency check, analytics logging and remote config, writing calls and completions
 * to the partner journal. Asynchronous calls post their completion to queue_; it changes the state
 * under mutex_, journals the outcome and calls the caller back with the lock released. Config
 * values move one way: a successful fetch copies options_.server to fetched_, ActivateAsync moves
 * that to active_, and GetValue looks there before defaults_. Analytics needs two steps in order,
 * a dependency check that completes as Available and then SetAnalyticsCollectionEnabled(true);
 * events logged earlier are marked as dropped.
 */
#include "platform/sandbox/SandboxFirebase.h"

#include "platform/engine/Application.h"

#include <algorithm>
#include <fmt/format.h>
#include <type_traits>
#include <variant>

namespace Sandbox {

namespace {
using Partners::FirebaseTaskResult;

// Looks the application up on each call, so an Application must be current whenever a method here
// journals.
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

// Turns a typed default into the text GetValue hands out: true becomes "true", a string stays as
// it is without JSON quotes, and a number takes fmt's default form, so 0.5 becomes "0.5".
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

} // namespace

// Members are built in the order the header declares them: options_ before random_, which reads
// the seed from it, and eventText_ before serializer_, which writes into it. Swapping either pair
// there would use a member before it is built.
SandboxFirebase::SandboxFirebase(Options options)
    : options_(std::move(options)), random_(options_.seed),
      serializer_(Engine::MakeJsonSerializer(eventText_))
{}

void SandboxFirebase::AppendText(std::string_view text) { Engine::AppendJsonString(eventText_, *serializer_, text); }

void SandboxFirebase::WriteEvent(std::string_view name, std::span<const Partners::FirebaseParameter> parameters)
{
    eventText_.clear();
    eventText_ += "{\"name\":";
    AppendText(name);
    // With no parameters the "params" key is left out rather than written as an empty object.
    if (!parameters.empty()) {
        // As an object's params[name] = value would hold them: a name given twice keeps its
        // first place and its last value.
        eventText_ += ",\"params\":{";
        bool first = true;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const auto& p = parameters[i];
            const auto same = [&](const Partners::FirebaseParameter& o) { return o.name == p.name; };
            // Parameters a=1, b=2, a=3 come out as {"a":3,"b":2}: the first a is written with the
            // value found from the back, and the third is skipped here because its name has stood
            // before.
            if (std::any_of(parameters.begin(), parameters.begin() + static_cast<std::ptrdiff_t>(i), same)) continue;
            // The search from the back cannot fail, since p itself matches.
            const auto& last = *std::find_if(parameters.rbegin(), parameters.rend(), same);
            if (!first) eventText_ += ',';
            first = false;
            AppendText(p.name);
            eventText_ += ':';
            std::visit(
                [&](const auto& v) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                        AppendText(v);
                    else // a number held by a json value needs no allocation
                        serializer_->dump(nlohmann::ordered_json(v), false, false, 0);
                },
                last.value);
        }
        eventText_ += '}';
    }
    eventText_ += '}';
}

// An empty reported_ compares unequal to Available, so this is false until a check has completed.
// The caller already holds mutex_, which is not recursive, so it must not be locked again here.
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
            // Read once the latency has passed and stored before onComplete runs, so a callback
            // can enable collection and log at once.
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
        // A call before the check has reported Available is not remembered: the caller has to ask
        // again afterwards.
        if (Available()) collectionEnabled_ = enabled;
    }
    Journal("setAnalyticsCollectionEnabled", {{"enabled", enabled}});
}

void SandboxFirebase::SetConsent(
    const std::vector<std::pair<Partners::FirebaseConsentType, Partners::FirebaseConsentStatus>>& consent)
{
    nlohmann::ordered_json args = nlohmann::ordered_json::object();
    // A consent type listed twice keeps one entry with its last status, because the second
    // assignment overwrites the first.
    for (auto [type, status] : consent) args[std::string(Partners::ToString(type))] = Partners::ToString(status);
    Journal("setConsent", {{"consent", std::move(args)}});
}

void SandboxFirebase::LogEvent(std::string_view name)
{
    LogEvent(name, {});
}

void SandboxFirebase::LogEvent(std::string_view name, std::span<const Partners::FirebaseParameter> parameters)
{
    // Held until the journal call at the end: eventText_ is shared by all events, and another
    // thread could otherwise overwrite it before it is recorded.
    std::lock_guard lock(mutex_);
    // Replacing bad UTF-8 as the journal does: a logged event never throws here.
    WriteEvent(name, parameters);
    if (!Available() || !collectionEnabled_) {
        // Reopens the finished object by taking off its closing brace: {"name":"x"} becomes
        // {"name":"x","dropped":true}. Such an event is journalled but does not enter logged_.
        eventText_.pop_back();
        eventText_ += ",\"dropped\":true}";
    } else if (logged_.size() < kKeptEvents) {
        logged_.push_back(eventText_);
    } else {
        // The oldest text's storage is reused for the newest.
        std::string text = std::move(logged_.front());
        logged_.pop_front();
        text.assign(eventText_);
        logged_.push_back(std::move(text));
    }
    Engine::Application::Current().Journal().RecordText("Firebase", "logEvent", eventText_);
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
            // Replaces the whole earlier set; keys missing from the new one are gone, not merged.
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
        // Outcome and latency are settled at the call. The lock also guards random_, whose stream
        // advances for a hanging fetch as well.
        outcome = options_.fetch;
        // A negative jitter counts as zero, since the distribution needs a lower bound no higher
        // than its upper one. With the default options the latency falls between 1.0 and 1.5
        // seconds.
        const double jitter = std::max(0.0, options_.fetchLatencyJitter);
        latency = options_.fetchLatency + std::uniform_real_distribution<double>(0, jitter)(random_);
    }
    Journal("fetch", {{"cacheExpiration", cacheExpirationSeconds}});
    // Nothing is posted, so the callback is dropped, PendingCompletions does not count the fetch
    // and lastFetchStatus stays as it was.
    if (outcome == FetchOutcome::Hang) return; // the server never answers
    queue_.Post(latency, [this, outcome, onComplete = std::move(onComplete)] {
        FirebaseTaskResult result;
        {
            std::lock_guard lock(mutex_);
            if (outcome == FetchOutcome::Success) {
                // Copied when the fetch completes, so a SetServerValue made during the latency is
                // included. The range form is needed because the two maps have different
                // comparators.
                fetched_ = {options_.server.begin(), options_.server.end()};
                // A flag of its own, since a fetch from an empty server also succeeds and can be
                // activated.
                hasFetched_ = true;
                info_.lastFetchStatus = Partners::FirebaseLastFetchStatus::Success;
                // A fixed epoch plus the engine's real clock keeps runs reproducible.
                info_.fetchTime = 1767225600 + static_cast<std::int64_t>(Engine::Application::Current().Time().realtime());
            } else {
                // Values fetched earlier are left alone, so a failed fetch does not undo one still
                // waiting for activation.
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
            // The fetched set replaces the active one as a whole, so a key no longer on the server
            // falls back to its default. With no new fetch active_ stays and activated is false,
            // yet the task itself is not faulted.
            if (hasFetched_) active_ = std::move(fetched_);
            // A moved-from map has unspecified content, so it is emptied explicitly.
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
        // Activated values win over defaults, and a key in neither map returns the value as it was
        // default-constructed. The maps' std::less<> lets the view be looked up without building a
        // string.
        if (auto it = active_.find(key); it != active_.end())
            value = {it->second, Partners::FirebaseValueSource::RemoteValue};
        else if (auto def = defaults_.find(key); def != defaults_.end())
            value = {def->second, Partners::FirebaseValueSource::DefaultValue};
    }
    // Asked for at every paid impression: journalled without building an object.
    Engine::Application::Current().Journal().RecordStrings(
        "Firebase", "getValue", {{"key", key}, {"value", value.text}, {"source", Partners::ToString(value.source)}});
    return value;
}

void SandboxFirebase::SetServerValue(std::string key, std::string text)
{
    std::lock_guard lock(mutex_);
    // Changes the simulated server alone: GetValue sees the text after a later fetch completes and
    // ActivateAsync's completion has run.
    options_.server[std::move(key)] = std::move(text);
}

std::vector<nlohmann::ordered_json> SandboxFirebase::LoggedEvents() const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::ordered_json> events;
    events.reserve(logged_.size());
    // Parsed afresh on each call with the lock held, so logging from another thread waits
    // meanwhile.
    for (const auto& text : logged_) events.push_back(nlohmann::ordered_json::parse(text));
    return events;
}

bool SandboxFirebase::CollectionEnabled() const
{
    std::lock_guard lock(mutex_);
    return collectionEnabled_;
}

} // namespace Sandbox
