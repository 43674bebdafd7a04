/*
 * Names the source of a log line and lets fmt print that name directly, so a Tag can be passed as
 * a format argument. A new tag needs both an enumerator and a case in ToString.
 */
#pragma once

#include <fmt/format.h>
#include <string_view>

namespace Monetization::Runtime::Logger {

/// The component or partner service a log line comes from. Lines show the name.
enum class Tag
{
    SDK,
    Admob,
    Applovin,
    UMP,
    Firebase,
    Adjust,
    Appmetrica,
    GameAnalytics,
    CustomEvent,
    InAppReview,
    Dispatcher,
    AppCycle,
    ATT,
};

constexpr std::string_view ToString(Tag tag)
{
    switch (tag) {
    case Tag::SDK:
        return "SDK";
    case Tag::Admob:
        return "Admob";
    case Tag::Applovin:
        return "Applovin";
    case Tag::UMP:
        return "UMP";
    case Tag::Firebase:
        return "Firebase";
    case Tag::Adjust:
        return "Adjust";
    case Tag::Appmetrica:
        return "Appmetrica";
    case Tag::GameAnalytics:
        return "GameAnalytics";
    case Tag::CustomEvent:
        return "CustomEvent";
    case Tag::InAppReview:
        return "InAppReview";
    case Tag::Dispatcher:
        return "Dispatcher";
    case Tag::AppCycle:
        return "AppCycle";
    case Tag::ATT:
        return "ATT";
    }
    // Reached only by a value that matches no case, such as an integer cast to Tag.
    return "Unknown";
}

} // namespace Monetization::Runtime::Logger

// Inheriting the string_view formatter brings its parsing of format specs, so "{:>6}" prints UMP
// with three spaces before it.
template <> struct fmt::formatter<Monetization::Runtime::Logger::Tag> : fmt::formatter<std::string_view>
{
    auto format(Monetization::Runtime::Logger::Tag tag, fmt::format_context& context) const
    {
        return fmt::formatter<std::string_view>::format(ToString(tag), context);
    }
};
