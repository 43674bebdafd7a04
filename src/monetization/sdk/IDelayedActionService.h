#pragma once

#include <functional>
#include <string>

namespace Monetization::Runtime::Utilities {

/// Runs an action once, a number of real seconds from now. Main thread only.
class IDelayedActionService
{
public:
    virtual ~IDelayedActionService() = default;
    /// `actionName` labels the log lines; an empty name logs nothing.
    virtual void AddAction(std::function<void()> action, float delay, std::string actionName) = 0;
};

} // namespace Monetization::Runtime::Utilities
