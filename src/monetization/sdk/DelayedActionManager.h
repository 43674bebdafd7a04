#pragma once

#include "monetization/sdk/IDelayedActionService.h"
#include "monetization/sdk/ITickable.h"

#include <functional>
#include <memory>
#include <string>

namespace Monetization::Runtime::Utilities {

/// The static entry to the delayed-action service, a `PerformantParallelActions` created at
/// first use. Main thread only; other threads reach it through the dispatcher.
class DelayedActionManager
{
public:
    /// Runs `action` once, `delay` real seconds from now. A non-empty `actionName` is logged.
    static void Add(std::function<void()> action, float delay, std::string actionName = {});
    static ITickable& GetTickable();

private:
    struct State
    {
        std::unique_ptr<IDelayedActionService> actionService;
        State();
    };
    static State& Current();
};

} // namespace Monetization::Runtime::Utilities
