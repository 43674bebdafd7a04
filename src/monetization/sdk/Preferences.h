#pragma once

#include "platform/engine/Application.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Monetization::Runtime {

/// One value the SDK keeps on the device: its key in the device key-value store and what
/// it reads as while the store holds nothing there. Nothing is cached: every Get reads the
/// store and every Set writes it. bool is kept as the integer 1 or 0, a 64-bit integer as
/// its decimal text; int, float and string as themselves. Other types are neither written
/// nor read (Get yields their zero value). Main thread only, as the store is.
template <class T> struct Preferences
{
    std::string Key;
    T DefaultValue;

    Preferences(std::string key, T defaultValue) : Key(std::move(key)), DefaultValue(std::move(defaultValue))
    {}

    T Get() const
    {
        Engine::KeyValueStore& store = Engine::Application::Current().Store();
        if (!store.HasKey(Key)) return DefaultValue;
        if constexpr (std::is_same_v<T, bool>) {
            return store.GetInt(Key, 0) > 0;
        } else if constexpr (std::is_same_v<T, int>) {
            return store.GetInt(Key, 0);
        } else if constexpr (std::is_same_v<T, float>) {
            return store.GetFloat(Key, 0);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return store.GetString(Key);
        } else if constexpr (kIsLong) {
            return ParseLong(store.GetString(Key));
        } else {
            return T{};
        }
    }

    void Set(const T& value) const
    {
        Engine::KeyValueStore& store = Engine::Application::Current().Store();
        if constexpr (std::is_same_v<T, bool>) {
            store.SetInt(Key, value ? 1 : 0);
        } else if constexpr (std::is_same_v<T, int>) {
            store.SetInt(Key, value);
        } else if constexpr (std::is_same_v<T, float>) {
            store.SetFloat(Key, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            store.SetString(Key, value);
        } else if constexpr (kIsLong) {
            store.SetString(Key, std::to_string(value));
        }
    }

private:
    static constexpr bool kIsLong =
        std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == sizeof(std::int64_t);

    /// Decimal text with optional surrounding blanks and sign; 0 when it is anything else.
    static T ParseLong(std::string_view text)
    {
        constexpr std::string_view blanks = " \t\r\n";
        const auto first = text.find_first_not_of(blanks);
        if (first == std::string_view::npos) return 0;
        text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
        if (text.starts_with("+") && !text.starts_with("+-")) text.remove_prefix(1);
        T value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size()) return 0;
        return value;
    }
};

} // namespace Monetization::Runtime
