/*
 * Answers typed reads from a chain of sources and runs the start-up sequence that feeds it.
 * Initialize pushes a converted copy of the defaults, its continuation starts the fetch, and
 * FetchComplete activates the result and raises the base class's events. The continuations hold
 * weak pointers, so the service must be owned by a shared_ptr, and pending work ends silently once
 * it is destroyed. Reads do not wait for this sequence: until Firebase's dependencies are
 * available they use only the local map and the zero values.
 */
#include "monetization/remote/FirebaseRemoteConfigService.h"

#include "monetization/analytics/FirebaseAnalyticsNetwork.h"
#include "monetization/sdk/Message.h"
#include "platform/engine/Log.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <limits>

namespace Monetization::Runtime::Remote {

using Logger::Message;
using Logger::Tag;

namespace {
std::string_view TypeName(RemoteType type)
{
    switch (type) {
    case RemoteType::Boolean:
        return "bool";
    case RemoteType::Int32:
        return "int";
    case RemoteType::Int64:
        return "long";
    case RemoteType::Single:
        return "float";
    case RemoteType::Double:
        return "double";
    case RemoteType::String:
        break;
    }
    return "string";
}

std::string_view StoredTypeName(const RemoteDefault& value)
{
    // index() picks the entry, so this order must match the order of the alternatives in
    // RemoteDefault; a mismatch would put the wrong type name in the log.
    constexpr RemoteType types[] = {RemoteType::Boolean, RemoteType::Int32, RemoteType::Int64,
                                    RemoteType::Single,  RemoteType::Double, RemoteType::String};
    return TypeName(types[value.index()]);
}

bool HoldsType(const RemoteDefault& value, RemoteType type)
{
    switch (type) {
    case RemoteType::Boolean:
        return std::holds_alternative<bool>(value);
    case RemoteType::Int32:
        return std::holds_alternative<int>(value);
    case RemoteType::Int64:
        return std::holds_alternative<std::int64_t>(value);
    case RemoteType::Single:
        return std::holds_alternative<float>(value);
    case RemoteType::Double:
        return std::holds_alternative<double>(value);
    case RemoteType::String:
        break;
    }
    return std::holds_alternative<std::string>(value);
}

// Each literal has the exact C++ type of its case, because the typed GetRemoteValue in the base
// class looks for that alternative with std::get_if.
RemoteDefault ZeroOf(RemoteType type)
{
    switch (type) {
    case RemoteType::Boolean:
        return false;
    case RemoteType::Int32:
        return 0;
    case RemoteType::Int64:
        return std::int64_t{0};
    case RemoteType::Single:
        return 0.0f;
    case RemoteType::Double:
        return 0.0;
    case RemoteType::String:
        break;
    }
    return std::string();
}

/// Firebase's reading of a value as `type`; throws when it does not convert.
RemoteDefault Read(const Partners::FirebaseConfigValue& value, RemoteType type)
{
    switch (type) {
    case RemoteType::Boolean:
        return value.BooleanValue();
    case RemoteType::Int32: {
        const std::int64_t number = value.LongValue();
        // The range is checked before the cast, which would otherwise change the number silently:
        // 3000000000 is above 2147483647, so it throws, and GetValueFromRemote catches that and
        // lets the defaults answer.
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            throw std::out_of_range(fmt::format("{} does not fit an int", number));
        return static_cast<int>(number);
    }
    case RemoteType::Int64:
        return value.LongValue();
    case RemoteType::Single: {
        const double number = value.DoubleValue();
        // 1e39 lies beyond the largest float, about 3.4e38, and throws, as does an infinity of
        // either sign.
        if (std::fabs(number) > std::numeric_limits<float>::max())
            throw std::out_of_range(fmt::format("{} does not fit a float", number));
        return static_cast<float>(number);
    }
    case RemoteType::Double:
        return value.DoubleValue();
    case RemoteType::String:
        break;
    }
    return value.StringValue();
}

// Reduces the stored types to four: int widens to 64 bits and float to double, while bool and text
// pass unchanged.
Partners::FirebaseDefault ToFirebase(const RemoteDefault& value)
{
    return std::visit(
        [](const auto& v) -> Partners::FirebaseDefault {
            using V = std::decay_t<decltype(v)>;
            // bool is tested first because std::is_integral_v is true for it too, and the next
            // branch would turn true into 1.
            if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_integral_v<V>)
                return static_cast<std::int64_t>(v);
            else
                return static_cast<double>(v);
        },
        value);
}
} // namespace

std::string FirebaseRemoteConfigService::ValueText(const RemoteDefault& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else
                return fmt::format("{}", v);
        },
        value);
}

std::string FirebaseRemoteConfigService::FetchTimeText(std::int64_t secondsSinceEpoch)
{
    const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    // gmtime_r returns null when the year does not fit in std::tm; the plain number of seconds
    // then serves as the text.
    if (!gmtime_r(&time, &utc)) return std::to_string(secondsSinceEpoch);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Changes the local map only: a key added or updated after Initialize is not pushed to Firebase.
// An update may also change the stored type, after which this map no longer answers reads as the
// old type.
void FirebaseRemoteConfigService::AddOrUpdateValue(const std::string& key, RemoteDefault value)
{
    if (auto it = defaults.find(key); it != defaults.end()) {
        Message::LogWarning(Tag::Firebase, "RemoteKey Updated : " + key);
        it->second = std::move(value);
    } else {
        Message::Log(Tag::Firebase, "RemoteKey Added : " + key);
        defaults.emplace(key, std::move(value));
    }
    Engine::Debug::Log("defaults length " + std::to_string(defaults.size()));
}

void FirebaseRemoteConfigService::Initialize()
{
    if (initialized_) {
        Message::LogWarning(Tag::Firebase, "RemoteConfig is already initialized; one fetch runs per process");
        return;
    }
    // Set before the asynchronous work starts and not cleared afterwards, so calling Initialize
    // again on this object does not retry a failed fetch.
    initialized_ = true;
    Engine::Debug::Log("Enabling firebase RemoteConfig");
    std::map<std::string, Partners::FirebaseDefault> pushed;
    for (const auto& [key, value] : defaults) pushed.emplace(key, ToFirebase(value));
    std::weak_ptr<FirebaseRemoteConfigService> weak = weak_from_this();
    Partners::Get<Partners::IFirebaseRemoteConfig>().SetDefaultsAsync(std::move(pushed),
                                                                       [weak](const Partners::FirebaseTaskResult&) {
                                                                           if (auto self = weak.lock()) self->FetchDataAsync();
                                                                       });
}

void FirebaseRemoteConfigService::FetchDataAsync()
{
    Engine::Debug::Log("RemoteConfig Fetching remote data...");
    std::weak_ptr<FirebaseRemoteConfigService> weak = weak_from_this();
    // Zero is the cache expiration: Firebase asks the server instead of accepting values it
    // fetched earlier.
    Partners::Get<Partners::IFirebaseRemoteConfig>().FetchAsync(0, [weak](const Partners::FirebaseTaskResult& task) {
        if (auto self = weak.lock()) self->FetchComplete(task);
    });
}

// Has three outcomes. An unfinished task and a status other than Success each raise only the event
// with the flag, set to false. Success raises both events, but later, from the activation's
// continuation.
void FirebaseRemoteConfigService::FetchComplete(const Partners::FirebaseTaskResult& fetchTask)
{
    auto& config = Partners::Get<Partners::IFirebaseRemoteConfig>();
    if (!fetchTask.isCompleted) {
        const std::string message = "RemoteConfig Retrieval hasn't finished.";
        Engine::Debug::LogError(message);
        InvokeOnFetchCompleteWithhSuccess(false, message);
        return;
    }
    const Partners::FirebaseConfigInfo info = config.Info();
    if (info.lastFetchStatus == Partners::FirebaseLastFetchStatus::Success) {
        std::weak_ptr<FirebaseRemoteConfigService> weak = weak_from_this();
        // Fetched values can be read only after activation, so the events wait for it. The fetch
        // time is copied into the lambda because `info` is local to this call.
        config.ActivateAsync([weak, fetchTime = info.fetchTime](const Partners::FirebaseTaskResult&, bool) {
            auto self = weak.lock();
            if (!self) return;
            const std::string message = fmt::format("RemoteConfig data loaded and ready for use. Last fetch time {}.",
                                                    FetchTimeText(fetchTime));
            Engine::Debug::Log(message);
            // This event comes first, so its handlers run before those of the event with the flag,
            // RemoteConfigManager's record update among them.
            self->InvokeOnFetchComplete();
            self->InvokeOnFetchCompleteWithhSuccess(true, message);
        });
        return;
    }
    const std::string message = fmt::format("RemoteConfig FetchComplete was unsuccessful info.LastFetchStatus : {}",
                                            Partners::ToString(info.lastFetchStatus));
    Engine::Debug::LogError(message);
    InvokeOnFetchCompleteWithhSuccess(false, message);
}

// A source that cannot answer returns nothing, which moves the read on. For an int key with the
// remote text abc and an int default of 10, the first step logs the failed conversion and the
// second returns 10 as DefaultValue.
RemoteValue<RemoteDefault> FirebaseRemoteConfigService::GetRemoteValue(const std::string& key, RemoteType type)
{
    if (auto remote = GetValueFromRemote(key, type)) return *remote;
    if (auto fallback = GetValueFromDefaults(key, type)) return *fallback;
    RemoteValue<RemoteDefault> zero{ZeroOf(type), FetchSource::StaticValue};
    Message::Log(Tag::Firebase, fmt::format("3rd RemoteValue of key '{}' is '{}' with source '{}'", key,
                                            ValueText(zero.Value), ToString(zero.Source)));
    return zero;
}

std::optional<RemoteValue<RemoteDefault>> FirebaseRemoteConfigService::GetValueFromRemote(const std::string& key,
                                                                                         RemoteType type)
{
    // Tested before Partners::Get, so an early read does not touch Firebase and goes straight on
    // to the defaults.
    if (!Analytics::FirebaseAnalyticsNetwork::DependenciesAvailable()) return std::nullopt;
    try {
        const Partners::FirebaseConfigValue value = Partners::Get<Partners::IFirebaseRemoteConfig>().GetValue(key);
        // A key Firebase does not have reads as its static value: that is no answer.
        if (value.source == Partners::FirebaseValueSource::StaticValue) return std::nullopt;
        // The cast relies on both enums using the same numbers. The source can also be
        // DefaultValue here, when Firebase answers with a default that Initialize pushed.
        RemoteValue<RemoteDefault> answer{Read(value, type), static_cast<FetchSource>(value.source)};
        Message::Log(Tag::Firebase, fmt::format("1st RemoteValue of key '{}' is '{}' with source '{}'", key,
                                                ValueText(answer.Value), ToString(answer.Source)));
        return answer;
    } catch (const std::exception& e) {
        Message::LogError(Tag::Firebase, "1st RemoteValue of key '" + key + "' failed!");
        Message::LogException(Tag::Firebase, e);
        return std::nullopt;
    }
}

std::optional<RemoteValue<RemoteDefault>> FirebaseRemoteConfigService::GetValueFromDefaults(const std::string& key,
                                                                                           RemoteType type)
{
    auto it = defaults.find(key);
    if (it == defaults.end()) return std::nullopt;
    // A default of another type counts as absent, with no numeric conversion: int 5 asked for as
    // Single is refused, and the caller ends up with 0 as StaticValue.
    if (!HoldsType(it->second, type)) {
        Message::LogError(Tag::Firebase, fmt::format("2nd RemoteValue of key '{}' is the {} '{}', read as {}; not used",
                                                     key, StoredTypeName(it->second), ValueText(it->second),
                                                     TypeName(type)));
        return std::nullopt;
    }
    RemoteValue<RemoteDefault> answer{it->second, FetchSource::DefaultValue};
    Message::Log(Tag::Firebase, fmt::format("2nd RemoteValue of key '{}' is '{}' with source '{}'", key,
                                            ValueText(answer.Value), ToString(answer.Source)));
    return answer;
}

} // namespace Monetization::Runtime::Remote
