#include "monetization/sdk/CustomDispatcher.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Application.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

using Monetization::Runtime::Utilities::ThreadDispatcher;

#if defined(__SANITIZE_THREAD__)
// The lock-free queue's block free list reads a reused block's reference count while its new
// owner writes the block; a compare-and-swap then rejects the stale read. ThreadSanitizer cannot
// see that and reports it now and then under load, as the queue's own issue tracker records
// for its free list. Only that list is exempt: a race in our code still fails the run.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:moodycamel::ConcurrentQueue*::FreeList*\n";
}
#endif

// Producers enqueue while the main thread runs frames and drains: every action must run
// exactly once, on the main thread, and each producer's actions in the order it sent them.
TEST(DispatcherThreads, AMillionEnqueuesFromSeveralProducersRunOnceEachInProducerOrder)
{
    Engine::Application app;
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 125'000;

    app.AddTick(Engine::Application::Phase::AfterUpdate, [] { ThreadDispatcher::GetTickable().Tick(); });

    // Touched by the actions only, so only on the main thread.
    struct Tally
    {
        std::thread::id mainThread;
        std::vector<int> next = std::vector<int>(kProducers, 0);
        long ran = 0;
        long outOfOrder = 0;
        long offMainThread = 0;
    } tally{std::this_thread::get_id()};

    std::latch start(kProducers + 1);
    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerProducer; ++i) {
                // Small enough to sit inside the function object: no allocation per action.
                ThreadDispatcher::Enqueue([t = &tally, p, i] {
                    if (i != t->next[p]) ++t->outOfOrder;
                    t->next[p] = i + 1;
                    ++t->ran;
                    if (std::this_thread::get_id() != t->mainThread) ++t->offMainThread;
                });
            }
            producersDone.fetch_add(1);
        });
    }
    start.arrive_and_wait();
    const bool finished = app.RunUntil(
        [&] { return producersDone.load() == kProducers && tally.ran == long{kProducers} * kPerProducer; },
        50'000'000);
    for (auto& t : producers)
        t.join();

    EXPECT_TRUE(finished);
    EXPECT_EQ(tally.ran, long{kProducers} * kPerProducer);
    EXPECT_EQ(tally.outOfOrder, 0);
    EXPECT_EQ(tally.offMainThread, 0);
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(tally.next[p], kPerProducer) << "producer " << p;
    app.Step();
    EXPECT_EQ(tally.ran, long{kProducers} * kPerProducer) << "nothing runs twice";
}

// One action at a time, the next sent only once the last has run: every action is the last
// one queued, so one that a Tick missed (the main thread going idle just as it was sent)
// would never run and the rounds would stop short.
TEST(DispatcherThreads, EachActionSentIntoAnIdleDispatcherRuns)
{
    Engine::Application app;
    constexpr int kRounds = 20'000;
    app.AddTick(Engine::Application::Phase::AfterUpdate, [] { ThreadDispatcher::GetTickable().Tick(); });

    std::atomic<int> ran{0};
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        for (int i = 0; i < kRounds && !stop.load(); ++i) {
            ThreadDispatcher::Enqueue([&ran] { ran.fetch_add(1, std::memory_order_release); });
            while (ran.load(std::memory_order_acquire) <= i && !stop.load()) std::this_thread::yield();
        }
    });
    const bool finished = app.RunUntil([&] { return ran.load() == kRounds; }, 50'000'000);
    stop.store(true);
    producer.join();
    EXPECT_TRUE(finished) << "stopped after " << ran.load() << " of " << kRounds << " rounds";
}

// The same one-at-a-time rounds straight on a dispatcher, for each way the senders and the
// main thread meet when it goes idle.
TEST(DispatcherThreads, EachActionSentIntoAnIdleDispatcherRunsWithEitherBarrier)
{
    using Monetization::Runtime::Utilities::CustomDispatcher;
    for (auto barrier : {CustomDispatcher::Barrier::Best, CustomDispatcher::Barrier::Fences}) {
        Engine::Application app;
        CustomDispatcher dispatcher(barrier);
        constexpr int kRounds = 20'000;
        std::atomic<int> ran{0};
        std::atomic<bool> stop{false};
        std::thread producer([&] {
            for (int i = 0; i < kRounds && !stop.load(); ++i) {
                dispatcher.Enqueue([&ran] { ran.fetch_add(1, std::memory_order_release); });
                // Mostly spinning, so that a busy machine does not hand this thread's turn away
                // at every round.
                for (int spins = 0; ran.load(std::memory_order_acquire) <= i && !stop.load(); ++spins)
                    if (spins % 64 == 63) std::this_thread::yield();
            }
        });
        // A missed action never runs: the rounds stop. A slow machine only makes them slow, so
        // the run fails on a long stall, not on a total.
        constexpr long kStallTicks = 50'000'000;
        long sinceProgress = 0;
        for (int seen = 0; seen < kRounds && sinceProgress < kStallTicks;) {
            dispatcher.Tick();
            const int now = ran.load();
            sinceProgress = now == seen ? sinceProgress + 1 : 0;
            seen = now;
            if (sinceProgress % 64 == 63) std::this_thread::yield();
        }
        stop.store(true);
        producer.join();
        EXPECT_EQ(ran.load(), kRounds) << (barrier == CustomDispatcher::Barrier::Best ? "best" : "fences");
    }
}
