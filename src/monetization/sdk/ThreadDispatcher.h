#pragma once

#include "monetization/sdk/IDispatcherService.h"
#include "monetization/sdk/ITickable.h"

#include <functional>
#include <memory>

namespace Monetization::Runtime::Utilities {

/// The static entry to the main-thread dispatcher, a `CustomDispatcher` created at first use.
class ThreadDispatcher
{
public:
    /// Any thread: `action` runs on the main thread, at the dispatcher's next tick.
    static void Enqueue(std::function<void()> action);
    /// The dispatcher as the SDK component ticks it.
    static ITickable& GetTickable();

private:
    struct State
    {
        std::unique_ptr<IDispatcherService> dispatcher;
        State();
    };
    static State& Current();
};

} // namespace Monetization::Runtime::Utilities
