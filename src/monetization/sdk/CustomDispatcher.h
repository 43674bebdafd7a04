#pragma once

#include "monetization/sdk/IDispatcherService.h"
#include "monetization/sdk/ITickable.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace Monetization::Runtime::Utilities {

/// The main-thread dispatcher: any thread enqueues, the main thread's Tick runs everything
/// queued so far, in enqueue order. Work enqueued while a pass runs (by an action, or by
/// another thread) runs in the same pass. Actions run outside the queue's lock, so an
/// action may wait on a thread that is itself enqueuing.
class CustomDispatcher : public IDispatcherService, public ITickable
{
public:
    void Enqueue(std::function<void()> action) override;
    /// Main thread. With nothing queued it only reads a flag: no lock, no allocation.
    void Tick() override;

private:
    static void Run(const std::function<void()>& action) noexcept;

    std::vector<std::function<void()>> adEventsQueue;
    std::mutex lock_;
    // A hint read without the lock; written only under it. On a cache line of its own, so
    // the main thread's reads each frame do not contend with producers taking the lock.
    alignas(64) std::atomic<bool> adEventsQueueEmpty{true};
    // The batch being run; swapped with the queue so that both keep their capacity.
    alignas(64) std::vector<std::function<void()>> running_;
    bool ticking_ = false;
};

} // namespace Monetization::Runtime::Utilities
