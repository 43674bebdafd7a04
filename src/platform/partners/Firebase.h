#pragma once

#include "platform/partners/Partners.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Partners {

// ---------------------------------------------------------------------------------------
// The Firebase platform: the dependency check every Firebase product waits for.

/// What the dependency check found; only Available means Firebase is usable.
enum class FirebaseDependencyStatus
{
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

inline constexpr FirebaseDependencyStatus kFirebaseDependencyStatuses[] = {
    FirebaseDependencyStatus::Available,          FirebaseDependencyStatus::UnavailableDisabled,
    FirebaseDependencyStatus::UnavailableInvalid, FirebaseDependencyStatus::UnavailableMissing,
    FirebaseDependencyStatus::UnavailablePermission, FirebaseDependencyStatus::UnavailableUpdating,
    FirebaseDependencyStatus::UnavailableUpdaterequired, FirebaseDependencyStatus::UnavailableOther,
};

inline std::string_view ToString(FirebaseDependencyStatus status)
{
    switch (status) {
    case FirebaseDependencyStatus::Available:
        return "Available";
    case FirebaseDependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case FirebaseDependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case FirebaseDependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case FirebaseDependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case FirebaseDependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case FirebaseDependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case FirebaseDependencyStatus::UnavailableOther:
        break;
    }
    return "UnavailableOther";
}

/// The Firebase app. Continuations run on the main thread, in a later frame.
class IFirebaseApp
{
public:
    virtual ~IFirebaseApp() = default;
    static IFirebaseApp& Null();

    virtual void CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> onComplete) = 0;
};

// ---------------------------------------------------------------------------------------
// Firebase Analytics.

/// An event parameter: Firebase keeps 64-bit integers, doubles and strings.
struct FirebaseParameter
{
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
};

enum class FirebaseConsentType { AdStorage, AnalyticsStorage, AdUserData, AdPersonalization };
enum class FirebaseConsentStatus { Granted, Denied };

inline std::string_view ToString(FirebaseConsentType type)
{
    switch (type) {
    case FirebaseConsentType::AdStorage:
        return "AdStorage";
    case FirebaseConsentType::AnalyticsStorage:
        return "AnalyticsStorage";
    case FirebaseConsentType::AdUserData:
        return "AdUserData";
    case FirebaseConsentType::AdPersonalization:
        break;
    }
    return "AdPersonalization";
}

inline std::string_view ToString(FirebaseConsentStatus status)
{
    return status == FirebaseConsentStatus::Granted ? "Granted" : "Denied";
}

/// Firebase Analytics. Any thread may call it; calls made before the dependency check
/// reported Available are dropped, as on a device without the platform services.
class IFirebaseAnalytics
{
public:
    virtual ~IFirebaseAnalytics() = default;
    static IFirebaseAnalytics& Null();

    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    /// The consent types in the order given.
    virtual void SetConsent(const std::vector<std::pair<FirebaseConsentType, FirebaseConsentStatus>>& consent) = 0;
    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogEvent(std::string_view name, std::span<const FirebaseParameter> parameters) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

// ---------------------------------------------------------------------------------------
// Firebase Remote Config.

/// Where a config value came from; the numbers are Firebase's own.
enum class FirebaseValueSource { StaticValue = 0, RemoteValue = 1, DefaultValue = 2 };

inline std::string_view ToString(FirebaseValueSource source)
{
    switch (source) {
    case FirebaseValueSource::RemoteValue:
        return "RemoteValue";
    case FirebaseValueSource::DefaultValue:
        return "DefaultValue";
    case FirebaseValueSource::StaticValue:
        break;
    }
    return "StaticValue";
}

/// A typed read of a config value that does not hold that type ("abc" read as a number).
class FirebaseFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A config value as Firebase keeps it: text, read as the type the caller asks for. A key
/// Firebase does not have reads as the static value: "" (false, 0, 0.0). An empty text
/// that a server or a default gave is no boolean or number: it throws like "abc".
struct FirebaseConfigValue
{
    std::string text;
    FirebaseValueSource source = FirebaseValueSource::StaticValue;

    bool BooleanValue() const
    {
        if (EmptyStatic("boolean")) return false;
        for (std::string_view t : {"1", "true", "t", "yes", "y", "on"})
            if (EqualsNoCase(text, t)) return true;
        for (std::string_view f : {"0", "false", "f", "no", "n", "off"})
            if (EqualsNoCase(text, f)) return false;
        throw FirebaseFormatError("'" + text + "' is not a boolean");
    }
    std::int64_t LongValue() const
    {
        if (EmptyStatic("64-bit integer")) return 0;
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size())
            throw FirebaseFormatError("'" + text + "' is not a 64-bit integer");
        return value;
    }
    double DoubleValue() const
    {
        if (EmptyStatic("finite number")) return 0;
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
            throw FirebaseFormatError("'" + text + "' is not a finite number");
        return value;
    }
    const std::string& StringValue() const { return text; }

private:
    /// Whether the text is the static value's empty one; an empty text from elsewhere throws.
    bool EmptyStatic(std::string_view kind) const
    {
        if (!text.empty()) return false;
        if (source == FirebaseValueSource::StaticValue) return true;
        throw FirebaseFormatError("'' is not a " + std::string(kind));
    }
    static bool EqualsNoCase(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
        return true;
    }
};

/// An in-app default pushed to Firebase.
using FirebaseDefault = std::variant<bool, std::int64_t, double, std::string>;

enum class FirebaseLastFetchStatus { Success, Failure, Pending };
enum class FirebaseFetchFailureReason { Invalid, Throttled, Error };

inline std::string_view ToString(FirebaseLastFetchStatus status)
{
    switch (status) {
    case FirebaseLastFetchStatus::Success:
        return "Success";
    case FirebaseLastFetchStatus::Failure:
        return "Failure";
    case FirebaseLastFetchStatus::Pending:
        break;
    }
    return "Pending";
}

struct FirebaseConfigInfo
{
    FirebaseLastFetchStatus lastFetchStatus = FirebaseLastFetchStatus::Pending;
    FirebaseFetchFailureReason lastFetchFailureReason = FirebaseFetchFailureReason::Invalid;
    /// Seconds since the Unix epoch of the last successful fetch; 0 when none.
    std::int64_t fetchTime = 0;
};

/// How an asynchronous call ended, as its task reports it.
struct FirebaseTaskResult
{
    bool isCompleted = true;
    bool isFaulted = false;
    std::string error;
};

/// Firebase Remote Config, the default instance. Main thread; every continuation runs on
/// the main thread, in a later frame.
class IFirebaseRemoteConfig
{
public:
    virtual ~IFirebaseRemoteConfig() = default;
    static IFirebaseRemoteConfig& Null();

    virtual void SetDefaultsAsync(std::map<std::string, FirebaseDefault> defaults,
                                  std::function<void(const FirebaseTaskResult&)> onComplete) = 0;
    virtual void FetchAsync(double cacheExpirationSeconds,
                            std::function<void(const FirebaseTaskResult&)> onComplete) = 0;
    virtual void ActivateAsync(std::function<void(const FirebaseTaskResult&, bool activated)> onComplete) = 0;
    virtual FirebaseConfigInfo Info() = 0;
    virtual FirebaseConfigValue GetValue(std::string_view key) = 0;
};

// ---------------------------------------------------------------------------------------
// Without Firebase: the check never completes, nothing is sent, every read is static.

class NullFirebaseApp final : public IFirebaseApp
{
public:
    void CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)>) override {}
};

class NullFirebaseAnalytics final : public IFirebaseAnalytics
{
public:
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetConsent(const std::vector<std::pair<FirebaseConsentType, FirebaseConsentStatus>>&) override {}
    void LogEvent(std::string_view) override {}
    void LogEvent(std::string_view, std::span<const FirebaseParameter>) override {}
    void SetUserProperty(std::string_view, std::string_view) override {}
};

class NullFirebaseRemoteConfig final : public IFirebaseRemoteConfig
{
public:
    void SetDefaultsAsync(std::map<std::string, FirebaseDefault>,
                          std::function<void(const FirebaseTaskResult&)>) override
    {}
    void FetchAsync(double, std::function<void(const FirebaseTaskResult&)>) override {}
    void ActivateAsync(std::function<void(const FirebaseTaskResult&, bool)>) override {}
    FirebaseConfigInfo Info() override { return {}; }
    FirebaseConfigValue GetValue(std::string_view) override { return {}; }
};

inline IFirebaseApp& IFirebaseApp::Null()
{
    static NullFirebaseApp app;
    return app;
}
inline IFirebaseAnalytics& IFirebaseAnalytics::Null()
{
    static NullFirebaseAnalytics analytics;
    return analytics;
}
inline IFirebaseRemoteConfig& IFirebaseRemoteConfig::Null()
{
    static NullFirebaseRemoteConfig config;
    return config;
}

} // namespace Partners
