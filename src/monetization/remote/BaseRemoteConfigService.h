#pragma once

#include "monetization/analytics/HandlerList.h"
#include "monetization/remote/RemoteValue.h"

#include <string>
#include <string_view>

namespace Monetization::Runtime::Remote {

/// A remote-configuration service: in-app defaults, one fetch per Initialize, typed reads.
/// Handlers of the fetch events run in subscription order; one that throws is logged and
/// the others still run.
class BaseRemoteConfigService
{
public:
    using FetchCompleteEvent = Analytics::HandlerList<>;
    using FetchCompleteWithSuccessEvent = Analytics::HandlerList<bool, const std::string&>;

    virtual ~BaseRemoteConfigService() = default;

    /// Raised after a successful fetch and activation.
    FetchCompleteEvent& OnFetchComplete() { return onFetchComplete_; }
    /// Raised after every fetch attempt, with whether it succeeded and a message.
    FetchCompleteWithSuccessEvent& OnFetchCompleteWithSuccess() { return onFetchCompleteWithSuccess_; }

    virtual void Initialize() = 0;
    virtual void AddOrUpdateValue(const std::string& key, RemoteDefault value) = 0;
    /// The value of `key` read as `type`: the variant holds that type.
    virtual RemoteValue<RemoteDefault> GetRemoteValue(const std::string& key, RemoteType type) = 0;

    template <class T> RemoteValue<T> GetRemoteValue(const std::string& key)
    {
        auto answer = GetRemoteValue(key, RemoteTypeOf<T>());
        if (const T* value = std::get_if<T>(&answer.Value)) return {*value, answer.Source};
        return {T{}, FetchSource::StaticValue};
    }

protected:
    void InvokeOnFetchComplete();
    void InvokeOnFetchCompleteWithhSuccess(bool success, const std::string& message);

private:
    FetchCompleteEvent onFetchComplete_;
    FetchCompleteWithSuccessEvent onFetchCompleteWithSuccess_;
};

} // namespace Monetization::Runtime::Remote
