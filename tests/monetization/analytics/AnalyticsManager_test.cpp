/*
 * Checks how AnalyticsManager spreads events and ad revenue over its networks and what happens
 * before, during and after its lifetime. Tests make an AnalyticsApp, then call Create, which
 * already brings AppMetrica up, and where Firebase matters they finish its dependency check before
 * Initialize. Events sent in between reach AppMetrica at once but wait in a cache for Firebase.
 * The manager is used through static calls, so results are read from the partners' recorded calls
 * and from the log.
 */
#include "AnalyticsTestSupport.h"
#include "monetization/analytics/AdjustAnalyticsNetwork.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/analytics/AppMetricaAnalyticsNetwork.h"
#include "monetization/analytics/FirebaseAnalyticsNetwork.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Monetization::Runtime;
using Analytics::AnalyticsManager;
using Analytics::FirebaseAnalyticsNetwork;

namespace {
// Only the amount varies; it lets a test recognise its own impression in a handler, as the one
// with 0.25 does.
Ads::AdRevenueInfo Impression(double revenue = 0.01)
{
    return {Ads::AdFormat::Interstitial, "AppLovin", "SampleNetwork", "unit-1", "USD", revenue, "level_end"};
}

/// A network of every role that fails at everything.
struct BrokenNetwork final : Analytics::IAnalyticsInitialization,
                             Analytics::IAnalyticsEventsService,
                             Analytics::IAnalyticsAdRevenueService
{
    // Each message thrown by this type contains "broke", which is how the test finds and counts
    // the resulting log lines.
    void Initialize() override { throw std::runtime_error("init broke"); }
    bool IsInitialized() const override { return false; }
    void SendEvent(std::string_view) override { throw std::runtime_error("event broke"); }
    void SendEvent(std::string_view, const Analytics::AnalyticsParameters&) override
    {
        throw std::runtime_error("event broke");
    }
    void ReportAdRevenue(const Ads::AdRevenueInfo&) override { throw std::runtime_error("revenue broke"); }
};

// Runs the dependency check with no completion callback, then lets the app settle so that its
// result is in place. It comes before Initialize in the tests that use it; whether Firebase then
// comes up depends on the status the sandbox was given.
void StartFirebaseDependencies(AnalyticsTest::AnalyticsApp& sdk)
{
    FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync({});
    sdk.Settle();
}
} // namespace

// Follows three early events and a late one. Firebase has to log the cached ones first, in sending
// order, and "after" last.
TEST(AnalyticsManager, EventsBeforeInitializeReachAppMetricaAtOnceAndFirebaseInOrderAfterItsFlush)
{
    AnalyticsTest::AnalyticsApp sdk;
    AnalyticsManager::Create();
    StartFirebaseDependencies(sdk);
    AnalyticsManager::SendEvent("Monetization", {{"PrivacyPolicy", "Show"}});
    AnalyticsManager::SendEvent("first", nullptr);
    AnalyticsManager::SendEvent("second");
    EXPECT_EQ(sdk.Calls("AppMetrica", "reportEvent").size(), 3u);
    EXPECT_EQ(sdk.Calls("AppMetrica", "reportEvent")[0]["params"], (nlohmann::json{{"PrivacyPolicy", "Show"}}));
    // The null-parameter form is the name-only form.
    EXPECT_FALSE(sdk.Calls("AppMetrica", "reportEvent")[1].contains("params"));
    // The dependency check has already passed at this point, so it is the missing Initialize alone
    // that holds the events back.
    EXPECT_TRUE(sdk.firebase->LoggedEvents().empty());
    EXPECT_FALSE(AnalyticsManager::IsNetworkInitialized<FirebaseAnalyticsNetwork>());

    AnalyticsManager::Initialize();
    EXPECT_TRUE(AnalyticsManager::IsNetworkInitialized<FirebaseAnalyticsNetwork>());
    AnalyticsManager::SendEvent("after");
    std::vector<std::string> names;
    for (const auto& event : sdk.firebase->LoggedEvents()) names.push_back(event["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Monetization", "first", "second", "after"}));
    auto log = sdk.NativeLog();
    auto enabled = std::find(log.begin(), log.end(), "[Firebase] Analytics collection enabled");
    // Stops the test if the line is missing, because the offsets below would then step past the
    // end of the log.
    ASSERT_NE(enabled, log.end());
    // Collection is enabled before the cache is flushed, one log line per event: offset 1 is
    // 'Monetization', 2 is 'first' and 3 is 'second'.
    EXPECT_EQ(*(enabled + 1), "[Firebase] Sending cached event 'Monetization'");
    EXPECT_EQ(*(enabled + 3), "[Firebase] Sending cached event 'second'");
}

// One object is registered in all three roles, so start-up, events and revenue each meet a failure
// while the built-in networks have to carry on.
TEST(AnalyticsManager, ANetworkThatThrowsIsLoggedAndTheOthersStillGetTheCall)
{
    AnalyticsTest::AnalyticsApp sdk;
    auto broken = std::make_shared<BrokenNetwork>();
    // Registered before Create, as a separate step for each role; adding it for one role would not
    // bring it the calls of the others.
    AnalyticsManager::AddInitializable(broken);
    AnalyticsManager::AddEvents(broken);
    AnalyticsManager::AddRevenue(broken);
    AnalyticsManager::Create();
    StartFirebaseDependencies(sdk);
    int paid = 0;
    AnalyticsManager::OnAdRevenuePaidEvent().Add([&](const Ads::AdRevenueInfo&) { ++paid; });

    AnalyticsManager::Initialize();
    AnalyticsManager::SendEvent("Extras", {{"k", "v"}});
    AnalyticsManager::ReportAdRevenue(Impression());

    EXPECT_TRUE(AnalyticsManager::IsNetworkInitialized<FirebaseAnalyticsNetwork>());
    EXPECT_TRUE(AnalyticsManager::IsNetworkInitialized<Analytics::AdjustAnalyticsNetwork>());
    EXPECT_EQ(sdk.Calls("AppMetrica", "reportEvent").size(), 1u);
    EXPECT_EQ(sdk.Calls("AppMetrica", "reportAdRevenue").size(), 1u);
    EXPECT_EQ(sdk.Calls("Adjust", "trackAdRevenue").size(), 1u);
    // The paid handler runs once even though a network threw while handling the same impression.
    EXPECT_EQ(paid, 1);
    std::size_t errors = 0;
    for (const auto& line : sdk.NativeLog()) errors += line.find("broke") != std::string::npos;
    // One failure each from Initialize, SendEvent and ReportAdRevenue makes 3. A higher count
    // would mean that a failing call was repeated or logged twice.
    EXPECT_EQ(errors, 3u);
}

TEST(AnalyticsManager, InitializeRunsOncePerProcess)
{
    AnalyticsTest::AnalyticsApp sdk;
    AnalyticsManager::Create();
    StartFirebaseDependencies(sdk);
    // Sent early so that it sits in the cache: a second flush would show up as two logged Firebase
    // events instead of one.
    AnalyticsManager::SendEvent("cached");
    AnalyticsManager::Initialize();
    AnalyticsManager::Initialize();
    sdk.Settle();

    EXPECT_EQ(sdk.adjust->StartCount(), 1);
    EXPECT_EQ(sdk.firebase->LoggedEvents().size(), 1u);
    EXPECT_TRUE(sdk.Logged("[SDK] Analytics Manager is already initialized; ignoring the second call."));
}

// Separates two reasons for a network not being initialized: Firebase is registered but its check
// failed, while AppMetrica takes no part in initialization and so can't be looked up at all.
TEST(AnalyticsManager, OnlyInitialisableNetworksCanBeFoundAndAFailedCheckKeepsFirebaseDown)
{
    auto options = AnalyticsTest::AnalyticsApp::Immediate();
    // Must be set before the AnalyticsApp is built, as the options are passed to its constructor.
    options.dependencyStatus = Partners::FirebaseDependencyStatus::UnavailableMissing;
    AnalyticsTest::AnalyticsApp sdk(options);
    AnalyticsManager::Create();
    StartFirebaseDependencies(sdk);
    AnalyticsManager::Initialize();
    sdk.Settle();

    EXPECT_FALSE(AnalyticsManager::IsNetworkInitialized<FirebaseAnalyticsNetwork>());
    EXPECT_FALSE(AnalyticsManager::IsNetworkInitialized<Analytics::AppMetricaAnalyticsNetwork>());
    std::shared_ptr<Analytics::AppMetricaAnalyticsNetwork> metrica;
    EXPECT_FALSE(AnalyticsManager::GetAnalyticsService(metrica));
    // A failed lookup leaves the caller's pointer null.
    EXPECT_EQ(metrica, nullptr);
    std::shared_ptr<Analytics::AdjustAnalyticsNetwork> adjust;
    ASSERT_TRUE(AnalyticsManager::GetAnalyticsService(adjust));
    // Adjust starts regardless of the Firebase failure.
    EXPECT_TRUE(adjust->IsInitialized());
    EXPECT_TRUE(sdk.Logged("[Firebase] DependencyStatus: UnavailableMissing"));
}

TEST(AnalyticsManager, AfterDisposeNoNetworkIsReachedButRevenueHandlersStillRun)
{
    AnalyticsTest::AnalyticsApp sdk;
    AnalyticsManager::Create();
    const auto activations = sdk.Calls("AppMetrica", "activate").size();
    // Shows that AppMetrica was really up before Dispose; otherwise the empty call lists below
    // would prove nothing.
    EXPECT_EQ(activations, 1u);
    AnalyticsManager::Dispose();
    std::vector<double> paid;
    // Added after Dispose, so the event list still accepts and runs new handlers then.
    AnalyticsManager::OnAdRevenuePaidEvent().Add([&](const Ads::AdRevenueInfo& info) { paid.push_back(info.Revenue); });

    AnalyticsManager::SendEvent("gone");
    AnalyticsManager::ReportAdRevenue(Impression(0.25));
    AnalyticsManager::SendAppMetricaEvent("gone", std::vector<std::string>{"a", "b"});

    EXPECT_TRUE(sdk.Calls("AppMetrica", "reportEvent").empty());
    EXPECT_TRUE(sdk.Calls("AppMetrica", "reportAdRevenue").empty());
    EXPECT_EQ(paid, (std::vector<double>{0.25}));
}

// The last word is the value and those before it become nested keys, so a single word is a bare
// string. Firebase is fully started first, which makes its empty log mean that nothing was sent to
// it, not that events are waiting in a cache.
TEST(AnalyticsManager, AppMetricaEventsNestTheirWordsEscapedAndReachNoOtherNetwork)
{
    AnalyticsTest::AnalyticsApp sdk;
    AnalyticsManager::Create();
    StartFirebaseDependencies(sdk);
    AnalyticsManager::Initialize();
    struct Row
    {
        std::vector<std::string> words;
        std::string text; // what AppMetrica receives
    };
    const Row rows[] = {
        {{"level"}, R"("level")"},
        {{"k", "v"}, R"({"k":"v"})"},
        {{"a", "b", "c", "d"}, R"({"a":{"b":{"c":"d"}}})"},
        // A quote or backslash stays inside its own string: no key is injected.
        {{"a\",\"x\":\"y", "v"}, R"({"a\",\"x\":\"y":"v"})"},
        {{"k", "back\\slash"}, R"({"k":"back\\slash"})"},
    };
    for (const auto& row : rows) {
        // Checks the exact text first, then sends the same words through the manager, so the
        // reports line up with the rows by index.
        EXPECT_EQ(Analytics::AppMetricaAnalyticsNetwork::GetJsonFromParams(row.words), row.text);
        AnalyticsManager::SendAppMetricaEvent("Level", row.words);
    }
    auto reports = sdk.Calls("AppMetrica", "reportEvent");
    ASSERT_EQ(reports.size(), std::size(rows));
    // Still one key with quotes inside it; if they had not been escaped, the parsed object would
    // hold two keys, "a" and "x".
    EXPECT_EQ(reports[3]["params"], (nlohmann::json{{"a\",\"x\":\"y", "v"}}));
    EXPECT_EQ(reports[4]["params"], (nlohmann::json{{"k", "back\\slash"}}));
    EXPECT_TRUE(sdk.firebase->LoggedEvents().empty());

    // With no words there is no value to send: the report count stays at 5 and only a log line is
    // left.
    AnalyticsManager::SendAppMetricaEvent("Level", std::vector<std::string>{});
    EXPECT_EQ(sdk.Calls("AppMetrica", "reportEvent").size(), std::size(rows));
    EXPECT_TRUE(sdk.Logged("[Appmetrica] Event 'Level' has an empty parameter array; not sent"));
}
