/*
 * Checks where a remote value comes from and what happens when a source cannot answer. A read asks
 * Firebase first, then the defaults registered in the app, then falls back to the type's static
 * value; the log calls these steps 1st, 2nd and 3rd. RemoteApp registers four defaults, and its
 * Start runs the dependency check, whose continuation initialises the manager and fetches.
 * Defaults registered before that are pushed to Firebase, later ones stay in the app only. The
 * manager's state is static, so each test builds its app before using it.
 */
#include "../analytics/AnalyticsTestSupport.h"
#include "monetization/analytics/FirebaseAnalyticsNetwork.h"
#include "monetization/remote/RemoteConfigManager.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Monetization::Runtime;
using Analytics::FirebaseAnalyticsNetwork;
using Remote::FetchSource;
using Remote::RemoteConfigManager;

namespace {
/// The bootstrap's defaults registered; Firebase as the options say.
struct RemoteApp : AnalyticsTest::AnalyticsApp
{
    explicit RemoteApp(Sandbox::SandboxFirebase::Options options = Immediate()) : AnalyticsApp(std::move(options))
    {
        // These run in the constructor, so they are registered before Start pushes the defaults.
        // The type of each value matters: the 0.15f is stored as a float and can be read back as
        // one.
        RemoteConfigManager::AddOrUpdateValue("AdsSettings", Remote::RemoteConfiguration{}.ToJson());
        RemoteConfigManager::AddOrUpdateValue("Taichi_Enabled", true);
        RemoteConfigManager::AddOrUpdateValue("Taichi_MaxValue", 0.15f);
        RemoteConfigManager::AddOrUpdateValue("Taichi_AdImpressionCount", 20);
    }
    /// The dependency check with the remote start as its continuation, then frames until
    /// the fetch has reported.
    std::vector<std::pair<bool, std::string>> Start()
    {
        std::vector<std::pair<bool, std::string>> results;
        // Subscribed before the check begins, so a fetch that reports at once is not missed.
        RemoteConfigManager::OnFetchCompleteWithSuccess().Add(
            [&results](bool success, const std::string& message) { results.emplace_back(success, message); });
        FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync([] { RemoteConfigManager::Initialize(); });
        // The limit of 120 frames ends the wait when no fetch reports; the caller then gets an
        // empty list.
        app.RunUntil([&] { return !results.empty(); }, 120);
        return results;
    }
    // Firebase answers from this table of texts, and the fetch ends as asked. A failing outcome
    // lets a test offer values that must never arrive.
    static Sandbox::SandboxFirebase::Options Serving(std::map<std::string, std::string> server,
                                                     Sandbox::SandboxFirebase::FetchOutcome fetch =
                                                         Sandbox::SandboxFirebase::FetchOutcome::Success)
    {
        auto options = Immediate();
        options.server = std::move(server);
        options.fetch = fetch;
        return options;
    }
};
} // namespace

TEST(RemoteConfigManager, WithoutFirebaseEveryReadComesFromTheDefaultsOrIsStatic)
{
    auto options = RemoteApp::Immediate();
    // With this status the remote start never gets to a fetch, which the empty list of fetch calls
    // confirms at the end.
    options.dependencyStatus = Partners::FirebaseDependencyStatus::UnavailableUpdating;
    RemoteApp sdk(options);
    sdk.Start();
    auto max = RemoteConfigManager::GetRemoteValue<float>("Taichi_MaxValue");
    EXPECT_EQ(max.Value, 0.15f);
    EXPECT_EQ(max.Source, FetchSource::DefaultValue);
    EXPECT_TRUE(sdk.Logged("[Firebase] 2nd RemoteValue of key 'Taichi_MaxValue' is '0.15' with source 'DefaultValue'"));
    // The key is registered nowhere, so both earlier steps miss and bool's static value, false, is
    // returned with its own source.
    auto none = RemoteConfigManager::GetRemoteValue<bool>("Nowhere");
    EXPECT_FALSE(none.Value);
    EXPECT_EQ(none.Source, FetchSource::StaticValue);
    EXPECT_TRUE(sdk.Logged("[Firebase] 3rd RemoteValue of key 'Nowhere' is 'False' with source 'StaticValue'"));
    EXPECT_TRUE(sdk.Calls("Firebase", "fetch").empty());
}

TEST(RemoteConfigManager, FirebaseAnswersItsOwnValuesAndKeysItLacksFallToTheInAppDefaults)
{
    RemoteApp sdk(RemoteApp::Serving({{"Taichi_AdImpressionCount", "5"}, {"GameConfig", "abc"}}));
    auto results = sdk.Start();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].first);
    EXPECT_EQ(results[0].second, "RemoteConfig data loaded and ready for use. Last fetch time 2026-01-01T00:00:00Z.");

    // The server's text "5" is converted to the requested int and wins over the registered default
    // of 20.
    auto count = RemoteConfigManager::GetRemoteValue<int>("Taichi_AdImpressionCount");
    EXPECT_EQ(count.Value, 5);
    EXPECT_EQ(count.Source, FetchSource::RemoteValue);
    // Pushed defaults come back from Firebase with their source.
    auto enabled = RemoteConfigManager::GetRemoteValue<bool>("Taichi_Enabled");
    EXPECT_TRUE(enabled.Value);
    EXPECT_EQ(enabled.Source, FetchSource::DefaultValue);
    // Step and source are different things: Firebase answers at the 1st step, but with the default
    // that was pushed to it, so the source is still DefaultValue.
    EXPECT_TRUE(sdk.Logged("[Firebase] 1st RemoteValue of key 'Taichi_Enabled' is 'True' with source 'DefaultValue'"));

    // Added after Initialize, never pushed: Firebase's static "" must not shadow it.
    RemoteConfigManager::AddOrUpdateValue("LateFlag", true);
    auto late = RemoteConfigManager::GetRemoteValue<bool>("LateFlag");
    EXPECT_TRUE(late.Value);
    EXPECT_EQ(late.Source, FetchSource::DefaultValue);
    EXPECT_EQ(RemoteConfigManager::GetRemoteValue<std::string>("Nowhere").Source, FetchSource::StaticValue);
}

TEST(RemoteConfigManager, AValueOfAnotherTypeIsLoggedAndNotAnsweredNeverThrown)
{
    // None of these fits the type it is first read as: "abc" is no number, 99999999999 is above
    // the int limit of 2147483647, and the empty text is no bool.
    RemoteApp sdk(RemoteApp::Serving({{"GameConfig", "abc"}, {"Big", "99999999999"}, {"Switch", ""}}));
    sdk.Start();
    // Registered after Start and so not pushed: the fallback values expected below come from the
    // app's own table.
    RemoteConfigManager::AddOrUpdateValue("GameConfig", 3);
    RemoteConfigManager::AddOrUpdateValue("Big", 7);
    RemoteConfigManager::AddOrUpdateValue("Switch", true);
    RemoteConfigManager::AddOrUpdateValue("Boxed", 2); // an int, later read as float

    auto config = RemoteConfigManager::GetRemoteValue<int>("GameConfig");
    EXPECT_EQ(config.Value, 3);
    EXPECT_EQ(config.Source, FetchSource::DefaultValue);
    // The failed conversion is logged at the 1st step and the read goes on to the 2nd, which
    // answers 3. Nothing is thrown to the caller.
    EXPECT_TRUE(sdk.Logged("[Firebase] 1st RemoteValue of key 'GameConfig' failed!"));
    EXPECT_EQ(RemoteConfigManager::GetRemoteValue<int>("Big").Value, 7); // out of int range
    // The same server text is good once the requested type can hold it, so the check is made for
    // each read and not once for each key.
    EXPECT_EQ(RemoteConfigManager::GetRemoteValue<std::int64_t>("Big").Value, 99999999999);
    // An empty text from the server is no false: the switch keeps its default.
    EXPECT_TRUE(RemoteConfigManager::GetRemoteValue<bool>("Switch").Value);
    EXPECT_EQ(RemoteConfigManager::GetRemoteValue<std::string>("Switch").Value, "");

    // A registered default is not converted between types. The int 2 does not become 2.0f; the
    // read passes it over, logs it and ends at the static 0.0f.
    auto boxed = RemoteConfigManager::GetRemoteValue<float>("Boxed");
    EXPECT_EQ(boxed.Value, 0.0f);
    EXPECT_EQ(boxed.Source, FetchSource::StaticValue);
    EXPECT_TRUE(sdk.Logged("[Firebase] 2nd RemoteValue of key 'Boxed' is the int '2', read as float; not used"));
}

TEST(RemoteConfigManager, AddingAKeyAgainReplacesItsDefault)
{
    RemoteApp sdk;
    RemoteConfigManager::AddOrUpdateValue("Taichi_AdImpressionCount", 30);
    EXPECT_TRUE(sdk.Logged("[Firebase] RemoteKey Updated : Taichi_AdImpressionCount"));
    EXPECT_TRUE(sdk.Logged("[Firebase] RemoteKey Added : Taichi_Enabled"));
    // The constructor registered four keys, and adding one of them again must replace its value
    // without raising that number.
    EXPECT_TRUE(sdk.app.Logger().Contains("defaults length 4"));
    EXPECT_EQ(RemoteConfigManager::GetRemoteValue<int>("Taichi_AdImpressionCount").Value, 30);
}

TEST(RemoteConfigManager, TheSettingsRecordFollowsEveryFetchAndAThrowingHandlerStopsNoOther)
{
    RemoteApp sdk(RemoteApp::Serving({{"AdsSettings", R"({"NextInterstitialDelay": 30})"}}));
    // The served JSON names only NextInterstitialDelay. A fetch is laid over the existing record,
    // so this change made beforehand has to survive it.
    RemoteConfigManager::Configuration().ShowInternetPopup = false; // the game's own change stays
    int fetchCompletes = 0;
    // The failing handler is added first. If its exception were not caught for each handler, the
    // counting one after it would stay at 0.
    RemoteConfigManager::OnFetchComplete().Add([] { throw std::runtime_error("handler broke"); });
    RemoteConfigManager::OnFetchComplete().Add([&] { ++fetchCompletes; });
    auto results = sdk.Start();
    RemoteConfigManager::Initialize(); // again: warned, no second fetch or subscription
    // Gives a second fetch, had the repeated Initialize started one, time to show up in the counts
    // below.
    sdk.Settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(fetchCompletes, 1);
    EXPECT_EQ(sdk.Calls("Firebase", "fetch").size(), 1u);
    EXPECT_TRUE(sdk.Logged("[Firebase] A fetch handler failed: handler broke"));
    const auto& settings = RemoteConfigManager::Configuration();
    // Was 10 before the fetch. The two fields checked next are absent from the JSON and keep the
    // values they had.
    EXPECT_EQ(settings.NextInterstitialDelay, 30);
    EXPECT_FALSE(settings.ShowInternetPopup);
    EXPECT_TRUE(settings.DisableMaxOn2GBDevices);
}

TEST(RemoteConfigManager, AFailedFetchReportsItsStatusAndKeepsTheDefaults)
{
    using Outcome = Sandbox::SandboxFirebase::FetchOutcome;
    for (Outcome outcome : {Outcome::Failure, Outcome::Throttled}) {
        // The server does offer a delay of 30, so a value that slipped through a failed fetch
        // would be noticed below.
        RemoteApp sdk(RemoteApp::Serving({{"AdsSettings", R"({"NextInterstitialDelay": 30})"}}, outcome));
        auto results = sdk.Start();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].first);
        // Throttled is reported with the same text as Failure, so a handler cannot tell the two
        // apart by this message.
        EXPECT_EQ(results[0].second, "RemoteConfig FetchComplete was unsuccessful info.LastFetchStatus : Failure");
        EXPECT_EQ(RemoteConfigManager::Configuration().NextInterstitialDelay, 10);
        // The settings read as a string still find the JSON registered by the constructor.
        EXPECT_EQ(RemoteConfigManager::GetRemoteValue<std::string>("AdsSettings").Source, FetchSource::DefaultValue);
    }
}

TEST(RemoteConfigManager, DisposeDropsTheRecordTheDefaultsAndTheHandlers)
{
    RemoteApp sdk;
    // Differs from the default of 10, so finding 10 after Dispose proves that the record was made
    // anew.
    RemoteConfigManager::Configuration().NextInterstitialDelay = 99;
    bool called = false;
    RemoteConfigManager::OnFetchComplete().Add([&] { called = true; });
    RemoteConfigManager::Dispose();
    EXPECT_EQ(RemoteConfigManager::Configuration().NextInterstitialDelay, 10);
    // The constructor registered this key as true. A static source shows that the table of
    // defaults is gone, so a later start has to register them again.
    EXPECT_EQ(RemoteConfigManager::GetRemoteValue<bool>("Taichi_Enabled").Source, FetchSource::StaticValue);
    EXPECT_FALSE(RemoteConfigManager::OnFetchComplete().HasHandlers());
    // Dispose removes the handlers without running them, so code that waits for a fetch gets no
    // last call.
    EXPECT_FALSE(called);
}
