#include "SdkTestSupport.h"
#include "monetization/sdk/CustomDispatcher.h"
#include "monetization/sdk/ThreadDispatcher.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Monetization::Runtime::Utilities::CustomDispatcher;
using Monetization::Runtime::Utilities::ThreadDispatcher;

// The counting operator new below pairs malloc with free on purpose; once inlined, GCC
// cannot see that the replaced operators are the pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts the allocations made by the thread that looks, to show an idle tick makes none
// (shared with this binary's other tests through SdkTestSupport.h).
thread_local long SdkTest::t_allocations = 0;
using SdkTest::t_allocations;

void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(Dispatcher, ActionsFromAnotherThreadRunAtTheNextFrameInEnqueueOrder)
{
    SdkTest::SdkApp sdk;
    std::vector<int> ran;
    std::thread producer([&] {
        for (int i = 0; i < 3; ++i)
            ThreadDispatcher::Enqueue([&ran, i] { ran.push_back(i); });
    });
    producer.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the main thread ticks";
    sdk.app.Step();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    sdk.app.Step();
    EXPECT_EQ(ran.size(), 3u) << "each action runs once";
}

TEST(Dispatcher, AThrowingActionIsLoggedAndReportedAndThePassGoesOn)
{
    SdkTest::SdkApp sdk;
    std::vector<std::string> ran;
    ThreadDispatcher::Enqueue([&] { ran.push_back("before"); });
    ThreadDispatcher::Enqueue([] { throw std::runtime_error("ad callback failed"); });
    ThreadDispatcher::Enqueue([] { throw 42; });
    ThreadDispatcher::Enqueue([&] { ran.push_back("after"); });
    ThreadDispatcher::Enqueue(nullptr);
    sdk.app.Step();

    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
    auto log = sdk.android->DeviceLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].level, Sandbox::SandboxAndroidBridge::Level::Error);
    EXPECT_EQ(log[0].text, "[Dispatcher] Exception > Message : ad callback failed, StackTrace : ");
    EXPECT_EQ(log[1].text,
              "[Dispatcher] Exception > Message : an exception that is not a std::exception, StackTrace : ");

    auto reports = sdk.app.Journal().Calls("AppMetrica", "reportUnhandledException");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["args"]["type"], "std::runtime_error");
    EXPECT_EQ(reports[0]["args"]["message"], "ad callback failed");
}

TEST(Dispatcher, WorkEnqueuedDuringAPassRunsInTheSameFrame)
{
    SdkTest::SdkApp sdk;
    std::vector<std::string> ran;
    ThreadDispatcher::Enqueue([&] {
        ran.push_back("first");
        ThreadDispatcher::Enqueue([&] { ran.push_back("queued by first"); });
        ThreadDispatcher::GetTickable().Tick(); // a nested tick must not disturb the pass
    });
    ThreadDispatcher::Enqueue([&] {
        ran.push_back("second");
        // Waits for a thread that enqueues: the queue's lock is not held while actions run.
        std::thread helper([&] { ThreadDispatcher::Enqueue([&] { ran.push_back("from helper"); }); });
        helper.join();
    });
    sdk.app.Step();
    ASSERT_EQ(ran.size(), 4u) << "all of it in one frame";
    // One thread's actions keep their order; another thread's may come in between.
    std::vector<std::string> mainThread;
    std::copy_if(ran.begin(), ran.end(), std::back_inserter(mainThread), [](auto& s) { return s != "from helper"; });
    EXPECT_EQ(mainThread, (std::vector<std::string>{"first", "second", "queued by first"}));
    EXPECT_GT(std::find(ran.begin(), ran.end(), "from helper") - ran.begin(), 1) << "only after it was enqueued";
}

TEST(Dispatcher, AnIdleTickAllocatesNothing)
{
    Engine::Application app;
    CustomDispatcher dispatcher;
    dispatcher.Enqueue([] {});
    dispatcher.Tick();
    const long before = t_allocations;
    for (int i = 0; i < 1000; ++i)
        dispatcher.Tick();
    EXPECT_EQ(t_allocations, before);

    // Once warmed up, a pass reuses its buffers: only the action's own storage is allocated.
    int runs = 0;
    for (int i = 0; i < 3; ++i) {
        dispatcher.Enqueue([&runs] { ++runs; });
        const long beforePass = t_allocations;
        dispatcher.Tick();
        EXPECT_EQ(t_allocations, beforePass);
    }
    EXPECT_EQ(runs, 3);
}
