/*
 * Checks how FirebaseAnalyticsNetwork converts parameters, holds events back until it is
 * initialised, and reports the Firebase dependency check. The tests build network objects
 * directly, while the dependency result is static state reached through
 * CheckAndFixDependenciesAsync. The usual path is to send events early, run the check, settle some
 * frames so that its answer arrives, initialise, and then read what the Firebase sandbox logged.
 * Initialising before the answer is covered too, and then the start waits for it.
 */
#include "AnalyticsTestSupport.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/analytics/FirebaseAnalyticsNetwork.h"

#include <gtest/gtest.h>

using namespace Monetization::Runtime;
using Analytics::FirebaseAnalyticsNetwork;

TEST(FirebaseAnalyticsNetwork, ParametersBecomeFirebaseTypesInDictionaryOrderAndNullsAndDictionariesAreSkipped)
{
    AnalyticsTest::AnalyticsApp sdk;
    Analytics::AnalyticsParameters parameters;
    parameters["count"] = 3;
    parameters["ratio"] = 0.5f;
    parameters["flag"] = true;
    parameters["missing"] = nullptr;
    // Of the eight entries the null and this object are dropped, which leaves six. Later indices
    // close up, so "name" lands at 3 and not at 5.
    parameters["nested"] = {{"a", 1}};
    parameters["name"] = "text";
    // 2^64 - 1 does not fit a signed 64-bit integer, so it must come out as decimal text instead
    // of wrapping to -1.
    parameters["huge"] = 18446744073709551615ull;
    parameters["list"] = {1, 2};

    auto converted = FirebaseAnalyticsNetwork::ConvertToFirebaseParameters(parameters);
    ASSERT_EQ(converted.size(), 6u);
    EXPECT_EQ(converted[0].name, "count");
    EXPECT_EQ(std::get<std::int64_t>(converted[0].value), 3);
    // 0.5 has an exact binary form, so widening the float to double still allows an exact
    // comparison.
    EXPECT_EQ(std::get<double>(converted[1].value), 0.5);
    EXPECT_EQ(std::get<std::string>(converted[2].value), "True");
    EXPECT_EQ(converted[3].name, "name");
    EXPECT_EQ(std::get<std::string>(converted[4].value), "18446744073709551615");
    EXPECT_EQ(std::get<std::string>(converted[5].value), "[1,2]");
    // A null value is logged with the same text as a dictionary.
    EXPECT_TRUE(sdk.Logged("[Firebase] Parameter 'missing' is a dictionary, and will be ignored. See error code '21' at "
                           "https://firebase.google.com/docs/analytics/errors"));
    EXPECT_TRUE(FirebaseAnalyticsNetwork::ConvertToFirebaseParameters(nullptr).empty());
}

TEST(FirebaseAnalyticsNetwork, AdImpressionIsNeverCachedNorForwardedAndRevenueIsLoggedOnlyWhenInitialised)
{
    AnalyticsTest::AnalyticsApp sdk;
    auto network = std::make_shared<FirebaseAnalyticsNetwork>();
    const Ads::AdRevenueInfo info{Ads::AdFormat::MRec, "Admob", "Admob_Native", "unit", "USD", 0.0015, "none"};
    // Ordinary events sent this early would be cached, but neither of these two calls may leave
    // anything behind for a later flush.
    network->SendEvent("ad_impression", {{"value", 1}});
    network->ReportAdRevenue(info);
    EXPECT_EQ(network->CachedEventCount(), 0u);

    FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync({});
    sdk.Settle();
    network->Initialize();
    // Logs nothing: the single event expected below comes from ReportAdRevenue, so an impression
    // sent by both routes is not counted twice.
    network->SendEvent("ad_impression");
    network->ReportAdRevenue(info);

    auto events = sdk.firebase->LoggedEvents();
    ASSERT_EQ(events.size(), 1u);
    // The dump is compared as text, so the order of the parameters is checked along with their
    // values.
    EXPECT_EQ(events[0].dump(), R"({"name":"ad_impression","params":{"ad_platform":"Admob","ad_source":"Admob_Native",)"
                                R"("ad_unit_name":"unit","ad_format":"MRec","value":0.0015,"currency":"USD",)"
                                R"("ad_placement":"none"}})");
}

TEST(FirebaseAnalyticsNetwork, TheCacheIsBoundedAndSaysHowManyEventsItDropped)
{
    AnalyticsTest::AnalyticsApp sdk;
    auto network = std::make_shared<FirebaseAnalyticsNetwork>();
    const std::size_t sent = FirebaseAnalyticsNetwork::kMaxCachedEvents + 10;
    for (std::size_t i = 0; i < sent; ++i) network->SendEvent("e" + std::to_string(i));
    EXPECT_EQ(network->CachedEventCount(), FirebaseAnalyticsNetwork::kMaxCachedEvents);
    EXPECT_EQ(network->DroppedEventCount(), 10u);
    std::size_t warnings = 0;
    for (const auto& line : sdk.NativeLog()) warnings += line.find("Event cache is full") != std::string::npos;
    // Ten drops give one warning; their total is logged at initialisation.
    EXPECT_EQ(warnings, 1u);

    FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync({});
    sdk.Settle();
    network->Initialize();
    EXPECT_EQ(sdk.firebase->LoggedEvents().size(), FirebaseAnalyticsNetwork::kMaxCachedEvents);
    // The cache keeps the oldest events and refuses newcomers, so the last ten sent are lost and
    // the flush ends with number kMaxCachedEvents - 1.
    EXPECT_EQ(sdk.firebase->LoggedEvents().back()["name"], "e" + std::to_string(FirebaseAnalyticsNetwork::kMaxCachedEvents - 1));
    EXPECT_TRUE(sdk.Logged("[Firebase] 10 events sent before initialisation were dropped"));
}

TEST(FirebaseAnalyticsNetwork, InitialisingBeforeTheCheckReportsStartsWhenItReportsAvailable)
{
    auto options = AnalyticsTest::AnalyticsApp::Immediate();
    options.dependencyLatency = 0.5;
    AnalyticsTest::AnalyticsApp sdk(options);
    auto network = std::make_shared<FirebaseAnalyticsNetwork>();
    bool remoteStarted = false;
    FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync([&] {
        remoteStarted = true;
        // Availability is already set when the completion runs, so work that depends on it can
        // start from inside the callback.
        EXPECT_TRUE(FirebaseAnalyticsNetwork::DependenciesAvailable());
    });
    network->SendEvent("early");
    network->Initialize(); // the first consent result came first
    EXPECT_FALSE(network->IsInitialized());

    // Initialize is not called again: the answer to the check completes the pending start and
    // flushes the cached event.
    ASSERT_TRUE(sdk.app.RunUntil([&] { return network->IsInitialized(); }, 60));
    EXPECT_TRUE(remoteStarted);
    ASSERT_EQ(sdk.firebase->LoggedEvents().size(), 1u);
    EXPECT_EQ(sdk.firebase->LoggedEvents()[0]["name"], "early");
    EXPECT_TRUE(sdk.firebase->CollectionEnabled());
    auto consent = sdk.Calls("Firebase", "setConsent");
    ASSERT_EQ(consent.size(), 1u);
    EXPECT_EQ(consent[0]["consent"]["AnalyticsStorage"], "Granted");
}

TEST(FirebaseAnalyticsNetwork, EveryCheckStartsUnavailableAndOnlyAvailableCompletes)
{
    for (auto status : Partners::kFirebaseDependencyStatuses) {
        auto options = AnalyticsTest::AnalyticsApp::Immediate();
        options.dependencyStatus = status;
        AnalyticsTest::AnalyticsApp sdk(options);
        int completions = 0;
        FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync([&] { ++completions; });
        // Even with zero latency the answer does not arrive inside the call; it shows only after
        // frames have run.
        EXPECT_FALSE(FirebaseAnalyticsNetwork::DependenciesAvailable());
        sdk.Settle();
        const bool available = status == Partners::FirebaseDependencyStatus::Available;
        EXPECT_EQ(FirebaseAnalyticsNetwork::DependenciesAvailable(), available) << Partners::ToString(status);
        EXPECT_EQ(completions, available ? 1 : 0) << Partners::ToString(status);
        EXPECT_TRUE(sdk.Logged("[Firebase] DependencyStatus: " + std::string(Partners::ToString(status))));
    }
}
