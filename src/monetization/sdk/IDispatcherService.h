#pragma once

#include <functional>

namespace Monetization::Runtime::Utilities {

/// Carries work from any thread onto the main thread.
class IDispatcherService
{
public:
    virtual ~IDispatcherService() = default;
    /// Any thread.
    virtual void Enqueue(std::function<void()> action) = 0;
};

} // namespace Monetization::Runtime::Utilities
