#include "AnalyticsTestSupport.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/analytics/FirebaseAnalyticsNetwork.h"
#include "monetization/remote/RemoteConfigManager.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Monetization::Runtime;
using Analytics::AnalyticsManager;
using Remote::RemoteConfigManager;

// Ad networks report paid impressions on their own threads while the main thread sends
// events and runs frames: every network gets every impression once, and the Taichi
// counters, kept on the main thread, count them all.
TEST(AnalyticsRevenueThreads, ImpressionsFromCallbackThreadsReachEveryNetworkAndTheCountersOnce)
{
    AnalyticsTest::AnalyticsApp sdk;
    RemoteConfigManager::AddOrUpdateValue("Taichi_Enabled", true);
    RemoteConfigManager::AddOrUpdateValue("Taichi_MaxValue", 0.15f);
    RemoteConfigManager::AddOrUpdateValue("Taichi_AdImpressionCount", 20);
    AnalyticsManager::Create();
    Analytics::FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync([] { RemoteConfigManager::Initialize(); });
    sdk.Settle(10);
    AnalyticsManager::Initialize();

    constexpr int kThreads = 4;
    constexpr int kImpressions = 50;
    std::atomic<int> paid{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> networks;
    for (int t = 0; t < kThreads; ++t)
        networks.emplace_back([&, t] {
            // One thread also subscribes and unsubscribes while others raise the event.
            Analytics::AnalyticsManager::RevenueEvent::Id extra = 0;
            if (t == 0) extra = AnalyticsManager::OnAdRevenuePaidEvent().Add([](const Ads::AdRevenueInfo&) {});
            for (int i = 0; i < kImpressions; ++i) {
                AnalyticsManager::ReportAdRevenue(
                    {Ads::AdFormat::Rewarded, "AppLovin", "net" + std::to_string(t), "u", "USD", 0.001, "p"});
                if (i == 0 && t == 1) AnalyticsManager::OnAdRevenuePaidEvent().Add([&](const Ads::AdRevenueInfo&) { ++paid; });
            }
            if (t == 0) AnalyticsManager::OnAdRevenuePaidEvent().Remove(extra);
            ++finished;
        });
    while (finished.load() < kThreads) {
        AnalyticsManager::SendEvent("Extras", {{"frame", sdk.app.Time().frameCount()}});
        sdk.app.Step();
    }
    for (auto& thread : networks) thread.join();
    sdk.Settle(2);

    constexpr int kTotal = kThreads * kImpressions;
    // Counted in the journal: the sandbox keeps only its latest events, and the main
    // thread's "Extras" (one a frame) can push the early impressions out of them.
    const auto firebaseEvents = sdk.Calls("Firebase", "logEvent");
    int adImpressions = 0;
    for (const auto& event : firebaseEvents) adImpressions += event["name"] == "ad_impression" && !event.contains("dropped");
    EXPECT_EQ(adImpressions, kTotal);
    EXPECT_EQ(sdk.Calls("Adjust", "trackAdRevenue").size(), static_cast<std::size_t>(kTotal));
    EXPECT_EQ(sdk.Calls("AppMetrica", "reportAdRevenue").size(), static_cast<std::size_t>(kTotal));
    int countEvents = 0;
    for (const auto& event : firebaseEvents) countEvents += event["name"] == "count_ad_impression" && !event.contains("dropped");
    EXPECT_EQ(countEvents, kTotal / 20);
    EXPECT_EQ(sdk.app.Store().GetInt("ImpressionCount", -1), 0);
    EXPECT_GT(paid.load(), 0);
}
