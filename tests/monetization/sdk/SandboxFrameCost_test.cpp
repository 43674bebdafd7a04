// What the sandbox partners cost the main thread's frames in allocations: nothing for a
// warm hand-over to an SDK's own thread, nothing for reading an ad view's state.
#include "SdkTestSupport.h"

#include "platform/sandbox/SandboxAdThread.h"
#include "platform/sandbox/SandboxMaxSdk.h"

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

TEST(SandboxFrameCost, ReadingAnAdViewsStateAllocatesNothing)
{
    Engine::Application app;
    Sandbox::SandboxMaxSdk max;
    // Longer than a string's own room, as real ad unit ids are.
    constexpr std::string_view kUnit = "sandbox-banner-ad-unit-0123456789";
    max.CreateAdView(Partners::MaxAdFormat::Banner, kUnit, Partners::MaxAdViewPosition::BottomCenter);
    max.ShowAdView(Partners::MaxAdFormat::Banner, kUnit);
    const long allocations = SdkTest::t_allocations;
    const auto view = max.AdView(Partners::MaxAdFormat::Banner, kUnit);
    const auto none = max.AdView(Partners::MaxAdFormat::MRec, kUnit);
    EXPECT_EQ(SdkTest::t_allocations, allocations);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->visible);
    EXPECT_FALSE(none);
}

} // namespace
