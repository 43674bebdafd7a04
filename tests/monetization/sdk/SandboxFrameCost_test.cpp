// What the sandbox partners cost the main thread's frames in allocations: nothing for a
// warm hand-over to an SDK's own thread.
#include "SdkTestSupport.h"

#include "platform/sandbox/SandboxAdThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(SandboxFrameCost, AWarmHandOverAllocatesNothingOnTheMainThread)
{
    Engine::Application app;
    auto thread = Sandbox::AdThread::Create("test", nullptr);
    std::atomic<int> ran = 0;
    // Work due now and later together, so each frame both hands over and keeps some back.
    auto postRound = [&] {
        thread->Post(0, [&] { ++ran; });
        thread->Post(0, [&] { ++ran; });
        thread->Post(0.5, [&] { ++ran; });
    };
    for (int i = 0; i < 3; ++i) {
        postRound();
        app.Step();
    }
    for (int i = 0; i < 5; ++i) {
        postRound();
        const int before = ran.load();
        const long allocations = SdkTest::t_allocations;
        app.Step();
        EXPECT_EQ(SdkTest::t_allocations, allocations) << "frame " << i;
        EXPECT_EQ(ran.load(), before + 2) << "both due items ran in the frame";
    }
    thread->Stop();
}

} // namespace
