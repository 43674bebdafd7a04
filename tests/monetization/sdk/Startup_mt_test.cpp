/*
 * Drives one first launch from the tap on the privacy panel, through the consent form, to the ad
 * and analytics networks, while the sandboxes call back from their own threads. The order of the
 * steps is then verified from the times in the journal and the native log.
 */
#include "monetization/ads/AdsManager.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/analytics/FirebaseAnalyticsNetwork.h"
#include "monetization/remote/RemoteConfigManager.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "monetization/sdk/StartupTestSupport.h"

#include <gtest/gtest.h>

namespace {

using StartupTest::MonetizationInitializeOnLoad;
using StartupTest::StartupApp;

// An upper bound on the wait, so a launch that stalls fails an assertion instead of hanging.
constexpr int kFrames = 60 * 60;

// The whole first launch with the sandboxes' callbacks on their own threads: the consent
// SDK's completions and form, and a remote fetch with latency. Runs under ThreadSanitizer.
TEST(StartupThreads, AFirstLaunchGoesFromThePanelThroughConsentToTheNetworksInOrder)
{
    // StartupApp sets the consent jitter to 0.0 unless the scenario names one, so it is given here
    // to keep the timing uneven.
    StartupApp run(nlohmann::json{{"UMP", {{"latencyJitter", 0.3}}},
                                  {"Firebase", {{"fetchLatency", 2.5}, {"dependencyLatency", 0.4}}}},
                   nlohmann::json{{"Firebase", {{"AdsSettings", R"({"NextInterstitialDelay": 25})"}}}});
    bool fetched = false;
    run.Launch();
    Monetization::Runtime::Remote::RemoteConfigManager::OnFetchCompleteWithSuccess().Add(
        [&](bool success, const std::string&) { fetched = success; });
    run.app.RunFor(1);
    ASSERT_TRUE(run.Tap("AcceptButton"));
    ASSERT_TRUE(run.RunUntilFormShows());
    ASSERT_TRUE(run.Tap(Sandbox::SandboxUmp::kConsentButton));
    // Consent and the remote fetch finish independently. Both are awaited because the
    // configuration checked below needs the fetch.
    ASSERT_TRUE(run.app.RunUntil([&] { return MonetizationInitializeOnLoad::SDKsFlag() && fetched; }, kFrames));
    run.app.RunFor(1);

    const auto accepted = run.LoggedAt("On Privacy Policy panel accepted.");
    const auto update = run.CalledAt("UMP", "requestConsentInfoUpdate");
    const auto shown = run.CalledAt("UMP", "showConsentForm");
    const auto result = run.LoggedAt("[UMP] ShowSuccess: OK");
    const auto analytics = run.CalledAt("Firebase", "setAnalyticsCollectionEnabled");
    // The lookups return an empty optional when nothing matched, so this must pass before the
    // values are dereferenced.
    ASSERT_TRUE(accepted && update && shown && result && analytics);
    EXPECT_LT(*accepted, *update);
    EXPECT_LT(*update, *shown);
    // Equal times are accepted here, since a result can arrive at the same clock reading as the
    // call before it.
    EXPECT_LE(*shown, *result);
    EXPECT_LE(*result, *analytics);
    EXPECT_TRUE(Monetization::Runtime::Ads::AdsManager::IsInitialized());
    EXPECT_EQ(Monetization::Runtime::Remote::RemoteConfigManager::Configuration().NextInterstitialDelay, 25);
    int reported = 0;
    for (const auto& e : run.app.Journal().Calls("AppMetrica", "reportEvent"))
        reported += e["args"]["params"].contains("RemoteSettings");
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(run.Ump().PendingCompletions(), 0u);
}

} // namespace
