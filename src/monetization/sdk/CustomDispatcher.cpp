#include "monetization/sdk/CustomDispatcher.h"

#include "monetization/sdk/Message.h"
#include "monetization/sdk/TypeName.h"
#include "platform/partners/AppMetrica.h"

#include <array>
#include <concurrentqueue/concurrentqueue.h>
#include <cstddef>
#include <new>
#include <stdexcept>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Monetization::Runtime::Utilities {

using Logger::Message;
using Logger::Tag;

struct CustomDispatcher::Queue
{
    // One lock-free sub-queue per producing thread: producers never contend with each other,
    // and an enqueue is a store into that thread's current block.
    struct Traits : moodycamel::ConcurrentQueueDefaultTraits
    {
        static constexpr std::size_t BLOCK_SIZE = 256;
        static constexpr std::size_t IMPLICIT_INITIAL_INDEX_SIZE = 64;
    };
    // A few blocks up front (the queue's default is 32); more come when several threads
    // send at once, and emptied blocks are reused.
    moodycamel::ConcurrentQueue<std::function<void()>, Traits> actions{4 * Traits::BLOCK_SIZE};
    // What one bulk dequeue takes out; kept here so a pass allocates nothing.
    std::array<std::function<void()>, 256> batch;
};

namespace {

// The idle hand-over below is a store-then-load on each side (Dekker's pattern), so each side
// needs a full barrier between its store and its load. Senders send often and the main thread
// goes idle rarely, so where the kernel can make every thread of the process pass a full
// barrier at the main thread's request, the senders need only keep the compiler from
// reordering and the main thread pays, once per idle spell.
bool RegisterProcessBarrier()
{
#if defined(__linux__) && defined(__NR_membarrier)
    return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

bool ProcessBarrier()
{
#if defined(__linux__) && defined(__NR_membarrier)
    return syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

} // namespace

CustomDispatcher::CustomDispatcher(Barrier barrier)
    : adEventsQueue(std::make_unique<Queue>()),
      processBarrier_(barrier == Barrier::Best && RegisterProcessBarrier())
{
}

CustomDispatcher::~CustomDispatcher() = default;

void CustomDispatcher::Enqueue(std::function<void()> action)
{
    if (!adEventsQueue->actions.enqueue(std::move(action))) throw std::bad_alloc();
    // Only the first action after the main thread went idle has to clear the flag; the rest
    // find it clear and leave its cache line alone. The barrier pairs with the one in Drain:
    // either this read sees that reset (and clears the flag for the next Tick), or the look
    // after the reset finds this action.
    if (processBarrier_)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    if (adEventsQueueEmpty.load(std::memory_order_relaxed))
        // A read-modify-write, not a plain store: it carries on the release sequence of every
        // earlier clear, so the pass that takes the flag sees all that was enqueued before it.
        adEventsQueueEmpty.exchange(false, std::memory_order_acq_rel);
}

void CustomDispatcher::Tick()
{
    if (!adEventsQueueEmpty.load(std::memory_order_acquire)) Drain();
}

// Out of line, so that the idle Tick above sets up no frame for the pass.
void CustomDispatcher::Drain()
{
    // A Tick from inside an action leaves the work to the pass that is running.
    if (ticking_) return;
    ticking_ = true;
    // While actions keep coming the flag stays clear, so a steady sender only ever reads it.
    // It is set only after a run of passes that found nothing: a sender that pauses briefly
    // would otherwise bounce its cache line between the threads with every action. Once set,
    // Ticks are one read again.
    if (RunQueued()) {
        emptyPasses_ = 0;
    } else if (++emptyPasses_ >= kEmptyPassesBeforeIdle) {
        emptyPasses_ = 0;
        // The barrier pairs with the producers': an action whose producer still saw the flag
        // clear is found by the look below; any later one clears the flag for the next Tick.
        adEventsQueueEmpty.exchange(true, std::memory_order_seq_cst);
        if (processBarrier_) {
            // Should the kernel refuse after all, the senders skipped their fences: the flag
            // goes back to clear and Ticks keep looking, which is always safe.
            if (!ProcessBarrier()) adEventsQueueEmpty.store(false, std::memory_order_relaxed);
        } else {
            std::atomic_thread_fence(std::memory_order_seq_cst);
        }
        RunQueued();
    }
    ticking_ = false;
}

bool CustomDispatcher::RunQueued()
{
    auto& batch = adEventsQueue->batch;
    bool ran = false;
    std::size_t n;
    while ((n = adEventsQueue->actions.try_dequeue_bulk(batch.begin(), batch.size())) > 0) {
        ran = true;
        for (std::size_t i = 0; i < n; ++i) {
            Run(batch[i]);
            batch[i] = nullptr;
        }
    }
    return ran;
}

void CustomDispatcher::Run(std::function<void()>& action) noexcept
{
    if (!action) return;
    const auto report = [](const std::exception& e) {
        try {
            Message::LogException(Tag::Dispatcher, e);
            Partners::Get<Partners::IAppMetrica>().ReportUnhandledException(
                {QualifiedTypeName(typeid(e)), e.what(), std::string()});
        } catch (...) {
            // Reporting a failure must not end the pass either.
        }
    };
    try {
        action();
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("an exception that is not a std::exception"));
    }
}

} // namespace Monetization::Runtime::Utilities
