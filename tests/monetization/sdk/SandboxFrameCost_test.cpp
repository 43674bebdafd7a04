// What the sandbox partners cost the main thread's frames in allocations: nothing for a
// warm hand-over to an SDK's own thread, nothing for reading an ad view's state.
#include "SdkTestSupport.h"
#include "support/TempDir.h"

#include "platform/sandbox/SandboxAdThread.h"
#include "platform/sandbox/SandboxAndroidBridge.h"
#include "platform/sandbox/SandboxMaxSdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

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

TEST(SandboxFrameCost, AFullDeviceLogTakesALineWithoutAllocatingAndKeepsTheNewestOldestFirst)
{
    using Bridge = Sandbox::SandboxAndroidBridge;
    using Level = Bridge::Level;
    TestSupport::TempDir dir;
    Bridge bridge(Bridge::Options{dir.Path()});
    // Longer than a string's own room, as most log lines are.
    auto line = [](std::size_t i) { return "RevenueAds!:0.0123456789:" + std::to_string(100000 + i); };
    const std::size_t fileLineBytes = line(0).size() + std::string_view("I/Logger: \n").size();
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < Bridge::kKeptLines; ++i) texts.push_back(line(i));
    for (const auto& text : texts) bridge.WriteDeviceLog(Level::Info, text);

    // As many more as the file has room for: a rotation may allocate, a line may not.
    const std::uintmax_t room = Bridge::kLogRotateBytes - std::filesystem::file_size(bridge.DeviceLogFile());
    const std::size_t more = static_cast<std::size_t>(room / fileLineBytes);
    ASSERT_GT(more, 10U);
    for (std::size_t i = 0; i < more; ++i) texts.push_back(line(Bridge::kKeptLines + i));
    const long allocations = SdkTest::t_allocations;
    for (std::size_t i = Bridge::kKeptLines; i < texts.size(); ++i) bridge.WriteDeviceLog(Level::Warning, texts[i]);
    EXPECT_EQ(SdkTest::t_allocations, allocations);

    const auto kept = bridge.DeviceLog();
    ASSERT_EQ(kept.size(), Bridge::kKeptLines);
    const std::size_t first = texts.size() - Bridge::kKeptLines;
    for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i].text, texts[first + i]) << i;
    EXPECT_EQ(kept.back().level, Level::Warning);
    EXPECT_EQ(kept.front().level, Level::Info);
}

} // namespace
