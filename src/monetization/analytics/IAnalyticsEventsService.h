#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace Monetization::Runtime::Analytics {

/// Event parameters: a JSON object whose members keep the order they were added in, with
/// integers, floating-point numbers, booleans, texts, nulls and nested objects as values.
/// A null document means "no parameters".
using AnalyticsParameters = nlohmann::ordered_json;

/// A network that takes custom events.
class IAnalyticsEventsService
{
public:
    virtual ~IAnalyticsEventsService() = default;
    virtual void SendEvent(std::string_view name) = 0;
    virtual void SendEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
};

} // namespace Monetization::Runtime::Analytics
