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
    /// How senders and the main thread meet when it goes idle.
    enum class Barrier
    {
        Best,  // the process-wide barrier where the kernel offers one, else fences
        Fences // a full fence on every send
    };
    explicit CustomDispatcher(Barrier barrier = Barrier::Best);
    ~CustomDispatcher() override;
    CustomDispatcher(const CustomDispatcher&) = delete;
    CustomDispatcher& operator=(const CustomDispatcher&) = delete;

    /// Any thread. Throws std::bad_alloc when the queue cannot grow.
    void Enqueue(std::function<void()> action) override;
    /// Main thread. With nothing queued it only reads a flag (once a few dozen Ticks in a row
    /// found nothing; until then each takes one lock-free look): no lock, no allocation.
    void Tick() override;

private:
    struct Queue;

    [[gnu::noinline]] void Drain();
    /// Runs everything the queue yields, including what the actions enqueue; whether anything ran.
    bool RunQueued();
    static void Run(std::function<void()>& action) noexcept;

    // Three cache lines: what senders read with every action (the queue's address, then
    // the flag) never shares a line with what the main thread writes in every pass, or
    // each pass would take the line away from the senders.
    const std::unique_ptr<Queue> adEventsQueue;
    // Whether the main thread can make the senders pass a barrier (see Enqueue).
    const bool processBarrier_;
    // A hint read without any lock: false once an action may be waiting.
    alignas(64) std::atomic<bool> adEventsQueueEmpty{true};
    // The main thread's own state.
    alignas(64) bool ticking_ = false;
    // Passes in a row that found nothing; at kEmptyPassesBeforeIdle the flag is set.
    static constexpr int kEmptyPassesBeforeIdle = 64;
    int emptyPasses_ = 0;
};

} // namespace Monetization::Runtime::Utilities
