// A sandbox SDK's own thread: what is due in a frame runs there, all of it before the frame
// goes on, in due order with ties in posting order; and a stop from any thread, the SDK's
// own work included, ends the hand-overs without leaving a frame waiting.
#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxAdThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Sandbox::AdThread;

struct Ran
{
    std::string label;
    double due; // negative: not checked
    double realtime;
    bool onSdkThread;
};

TEST(SandboxAdThread, DueWorkRunsOnTheSdkThreadWithinItsFrameInDueThenPostingOrder)
{
    Engine::Application app;
    auto thread = AdThread::Create("test", nullptr);
    // Written by the SDK's thread only while the main thread waits for it: no lock, so a
    // frame that went on before its work ended is a data race the sanitizer reports.
    std::vector<Ran> ran;
    auto record = [&](std::string label, double due) {
        return [&, label, due] { ran.push_back({label, due, app.Time().realtime(), thread->OnSandboxThread()}); };
    };
    struct Post
    {
        double delay;
        const char* label;
    };
    const Post posts[] = {{0.05, "c1"}, {0, "a1"}, {0.02, "b"}, {0, "a2"}, {0.05, "c2"}, {0.2, "d"}};
    for (const auto& p : posts) thread->Post(p.delay, record(p.label, p.delay));
    // Posted by handed-over work: due at once, but in the next frame.
    thread->Post(0, [&] { thread->Post(0, record("nested", -1)); });

    for (int frame = 0; frame < 20; ++frame) {
        const std::size_t before = ran.size();
        app.Step();
        // Whatever ran in this frame ran at this frame's time.
        for (std::size_t i = before; i < ran.size(); ++i) EXPECT_EQ(ran[i].realtime, app.Time().realtime());
    }
    std::vector<std::string> order;
    for (const auto& r : ran) {
        order.push_back(r.label);
        EXPECT_TRUE(r.onSdkThread) << r.label;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2", "nested", "b", "c1", "c2", "d"}));
    for (const auto& r : ran) {
        if (r.due < 0) continue;
        // The first frame at or after its time.
        EXPECT_GE(r.realtime + 1e-9, r.due) << r.label;
        EXPECT_LT(r.realtime - Engine::Clock::kDefaultStep, r.due + 1e-9) << r.label;
    }
    EXPECT_EQ(thread->Pending(), 0u);
    thread->Stop();
}

TEST(SandboxAdThread, AStopFromItsOwnWorkEndsTheHandOversAndTheFrameGoesOn)
{
    Engine::Application app;
    auto thread = AdThread::Create("test", nullptr);
    std::atomic<int> ran = 0;
    thread->Post(0, [&] { thread->Stop(); });
    thread->Post(0.1, [&] { ++ran; });
    app.Step(); // returns: the frame is let go although its thread has stopped
    app.RunFrames(20);
    thread->Post(0, [&] { ++ran; });
    app.RunFrames(2);
    EXPECT_EQ(ran.load(), 0) << "nothing runs after the stop";
    EXPECT_EQ(thread->Pending(), 0u);
}

TEST(SandboxAdThread, AStopFromAnotherThreadWhileFramesHandOverLeavesNoFrameWaiting)
{
    // Whenever the stop lands (before, between or within hand-overs), every frame returns
    // and nothing runs after Stop has returned.
    for (int round = 0; round < 20; ++round) {
        Engine::Application app;
        auto thread = AdThread::Create("test", nullptr);
        std::atomic<int> ran = 0;
        std::atomic<bool> stopped = false;
        std::atomic<int> ranAfterStop = 0;
        auto work = [&] {
            ++ran;
            if (stopped) ++ranAfterStop;
        };
        thread->Post(0, work);
        app.Step();
        std::thread stopper([&] {
            while (ran.load() < 1 + round % 5) std::this_thread::yield();
            thread->Stop();
            stopped = true;
        });
        for (int frame = 0; frame < 200 && !stopped; ++frame) {
            thread->Post(0, work);
            app.Step();
        }
        stopper.join();
        thread->Post(0, work);
        app.RunFrames(3);
        EXPECT_EQ(ranAfterStop.load(), 0);
        EXPECT_GE(ran.load(), 1 + round % 5);
    }
}

} // namespace
