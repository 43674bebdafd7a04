/*
 * Exercises ThreadSafeEvent while raises, and in one test an Unsubscribe, run on different
 * threads. Handlers count into atomics, and the totals show whether a call was lost or came too
 * late.
 */
#include "platform/engine/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Engine;

TEST(EventThreads, RaisesFromManyThreadsReachEveryHandler)
{
    ThreadSafeEvent<int> e;
    std::atomic<int> sum{0};
    e.Subscribe([&](int v) { sum += v; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) e.Raise(1);
        });
    // Joining first ensures that all 4 * 1000 raises are done before the sum is read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(sum.load(), 4000);
}

TEST(EventThreads, AHandlerNeverRunsOnceUnsubscribeHasReturned)
{
    constexpr int kRounds = 200;
    Application app;
    ThreadSafeEvent<> e;
    int late = 0;
    for (int round = 0; round < kRounds && late == 0; ++round) {
        std::atomic<int> inside{0};
        std::atomic<int> calls{0};
        std::atomic<bool> removed{false};
        std::atomic<int> lateCalls{0};
        // The handler captures variables of this round by reference, so no call may outlast the
        // round. It raises inside first and lowers it last, so that the count covers the whole
        // body.
        SubscriptionId id = e.Subscribe([&] {
            ++inside;
            if (removed.load()) ++lateCalls;
            // Some work, so that Unsubscribe usually lands while a call is under way.
            for (int i = 0; i < 200; ++i) calls.fetch_add(0);
            ++calls;
            --inside;
        });
        std::atomic<bool> stop{false};
        std::thread raiser([&] {
            while (!stop.load()) e.Raise();
        });
        // Waits until the raiser has completed three calls, so that Unsubscribe meets an event in
        // use.
        while (calls.load() < 3) {
        }
        e.Unsubscribe(id);
        removed = true;
        // Unsubscribe has to wait for a call under way on another thread; a count above zero means
        // one was still running after it returned.
        if (inside.load() != 0) ++late;
        const int seen = calls.load();
        // The raiser keeps going for a while; none of it may reach the removed handler.
        for (int n = 0; n < 100; ++n) e.Raise();
        stop = true;
        raiser.join();
        if (calls.load() != seen || lateCalls.load() != 0) ++late;
    }
    EXPECT_EQ(late, 0);
    EXPECT_EQ(e.SubscriberCount(), 0u);
}
