#pragma once

#include <string_view>

namespace Monetization::Runtime::Remote {

/// Where a remote value came from; the numbers are Firebase Remote Config's own.
enum class FetchSource : int
{
    StaticValue = 0,  // no value anywhere: the type's default
    RemoteValue = 1,  // fetched from the server and activated
    DefaultValue = 2, // an in-app default
};

constexpr std::string_view ToString(FetchSource source)
{
    switch (source) {
    case FetchSource::RemoteValue:
        return "RemoteValue";
    case FetchSource::DefaultValue:
        return "DefaultValue";
    case FetchSource::StaticValue:
        break;
    }
    return "StaticValue";
}

} // namespace Monetization::Runtime::Remote
