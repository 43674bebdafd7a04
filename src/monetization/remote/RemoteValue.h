#pragma once

#include "monetization/remote/FetchSource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace Monetization::Runtime::Remote {

/// A typed remote value and where it came from.
template <class T> struct RemoteValue
{
    T Value{};
    FetchSource Source = FetchSource::StaticValue;

    RemoteValue() = default;
    RemoteValue(T value, FetchSource source) : Value(std::move(value)), Source(source) {}
};

/// An in-app default as registered: the value with its own type.
using RemoteDefault = std::variant<bool, int, std::int64_t, float, double, std::string>;

/// The value types a remote value can be read as.
enum class RemoteType { Boolean, Int32, Int64, Single, Double, String };

template <class T> constexpr bool kIsRemoteType =
    std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>;

template <class T> constexpr RemoteType RemoteTypeOf()
{
    static_assert(kIsRemoteType<T>, "remote values are bool, int, int64, float, double or string");
    if constexpr (std::is_same_v<T, bool>)
        return RemoteType::Boolean;
    else if constexpr (std::is_same_v<T, int>)
        return RemoteType::Int32;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return RemoteType::Int64;
    else if constexpr (std::is_same_v<T, float>)
        return RemoteType::Single;
    else if constexpr (std::is_same_v<T, double>)
        return RemoteType::Double;
    else
        return RemoteType::String;
}

} // namespace Monetization::Runtime::Remote
