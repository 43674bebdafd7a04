#pragma once

#include "monetization/remote/BaseRemoteConfigService.h"
#include "platform/partners/Firebase.h"

#include <map>
#include <memory>
#include <optional>

namespace Monetization::Runtime::Remote {

/// Remote configuration through Firebase Remote Config. A read tries Firebase first (only
/// once its dependencies are available), then the in-app defaults, then the type's zero.
/// Firebase's static value (a key it does not have) does not count as an answer, so a
/// default added after Initialize is still reached; a value of another type than the one
/// asked for (a boxed int read as float, "abc" read as a number) is logged and not
/// answered, never thrown to the caller. Main thread; every continuation runs there too.
class FirebaseRemoteConfigService final : public BaseRemoteConfigService,
                                          public std::enable_shared_from_this<FirebaseRemoteConfigService>
{
public:
    /// Pushes the defaults, then fetches once and activates. A second call only warns.
    void Initialize() override;
    void AddOrUpdateValue(const std::string& key, RemoteDefault value) override;
    RemoteValue<RemoteDefault> GetRemoteValue(const std::string& key, RemoteType type) override;
    using BaseRemoteConfigService::GetRemoteValue;

    /// The value's text as the log lines show it ("True", "0.15", "text").
    static std::string ValueText(const RemoteDefault& value);
    /// Seconds since the epoch as "2026-01-01T00:00:05Z".
    static std::string FetchTimeText(std::int64_t secondsSinceEpoch);

private:
    std::optional<RemoteValue<RemoteDefault>> GetValueFromRemote(const std::string& key, RemoteType type);
    std::optional<RemoteValue<RemoteDefault>> GetValueFromDefaults(const std::string& key, RemoteType type);
    void FetchDataAsync();
    void FetchComplete(const Partners::FirebaseTaskResult& fetchTask);

    std::map<std::string, RemoteDefault> defaults;
    bool initialized_ = false;
};

} // namespace Monetization::Runtime::Remote
