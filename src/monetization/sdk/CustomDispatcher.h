#pragma once

#include "monetization/sdk/IDispatcherService.h"
#include "monetization/sdk/ITickable.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Monetization::Runtime::Utilities {

/// The main-thread dispatcher: any thread enqueues, the main thread's Tick runs everything
/// queued so far. Each thread's actions run in the order that thread enqueued them; actions
/// of different threads may interleave. Work enqueued while a pass runs (by an action, or by
/// another thread before the pass finds the queue empty) runs in the same pass. No lock is
/// held while actions run, so an action may wait on a thread that is itself enqueuing.
class CustomDispatcher : public IDispatcherService, public ITickable
{
public:
    CustomDispatcher();
    ~CustomDispatcher() override;
    CustomDispatcher(const CustomDispatcher&) = delete;
    CustomDispatcher& operator=(const CustomDispatcher&) = delete;

    /// Any thread. Throws std::bad_alloc when the queue cannot grow.
    void Enqueue(std::function<void()> action) override;
    /// Main thread. With nothing queued it only reads a flag (from the second such Tick on:
    /// the first takes one lock-free look): no lock, no allocation.
    void Tick() override;

private:
    struct Queue;

    [[gnu::noinline]] void Drain();
    /// Runs everything the queue yields, including what the actions enqueue; whether anything ran.
    bool RunQueued();
    static void Run(std::function<void()>& action) noexcept;

    const std::unique_ptr<Queue> adEventsQueue;
    // A hint read without any lock: false once an action may be waiting. On a cache line of
    // its own, so the main thread's read each frame does not share a line with the queue.
    alignas(64) std::atomic<bool> adEventsQueueEmpty{true};
    bool ticking_ = false;
};

} // namespace Monetization::Runtime::Utilities
