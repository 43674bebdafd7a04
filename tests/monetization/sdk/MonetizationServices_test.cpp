/*
 * Checks the AppMetrica event helper, the reachability answer and the advertising id lookup
 * against sandbox partners. Tests build an SdkApp before calling the SDK, because its constructor
 * installs the Android bridge and AppMetrica. Events are observed through a Recorder added to
 * AnalyticsManager, and the id through the sandbox's options and journal.
 */
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/sdk/MonetizationConstants.h"
#include "monetization/sdk/MonetizationServices.h"
#include "monetization/sdk/SdkTestSupport.h"
#include "platform/engine/Platform.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using Monetization::Runtime::Analytics::AnalyticsManager;
using Monetization::Runtime::Analytics::AnalyticsParameters;

/// An events network that keeps what it is sent.
struct Recorder final : Monetization::Runtime::Analytics::IAnalyticsEventsService
{
    std::vector<std::pair<std::string, AnalyticsParameters>> sent;
    // Null parameters compare unequal to an object, so the nesting test would fail if the helper
    // sent its event through this overload.
    void SendEvent(std::string_view name) override { sent.emplace_back(std::string(name), nullptr); }
    void SendEvent(std::string_view name, const AnalyticsParameters& parameters) override
    {
        sent.emplace_back(std::string(name), parameters);
    }
};

TEST(MonetizationServices, TheAppMetricaWordsNestIntoOneParameterWithoutBreakingOnQuotes)
{
    // The last word is the value and each earlier word is a key around what follows: a, b, c, d
    // gives c: d inside b inside a. A lone word becomes a key with an empty string.
    struct Case
    {
        std::vector<std::string> words;
        const char* parameters;
    };
    const Case cases[] = {
        {{"level"}, R"({"level": ""})"},
        {{"a", "b"}, R"({"a": "b"})"},
        {{"a", "b", "c", "d"}, R"({"a": {"b": {"c": "d"}}})"},
        // A quote or backslash stays inside its word: no key is injected.
        {{R"(say "hi")", R"(C:\path)"}, R"({"say \"hi\"": "C:\\path"})"},
        {{"x", R"(", "injected": ")"}, R"({"x": "\", \"injected\": \""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        SdkTest::SdkApp run;
        auto recorder = std::make_shared<Recorder>();
        AnalyticsManager::AddEvents(recorder);
        MonetizationServices::Analytics::SendAppMetricaEvent("Extras", c.words);
        ASSERT_EQ(recorder->sent.size(), 1u);
        EXPECT_EQ(recorder->sent[0].first, "Extras");
        // Comparing parsed JSON ignores spacing, while an injected key would still show up as an
        // extra member.
        EXPECT_EQ(recorder->sent[0].second, AnalyticsParameters::parse(c.parameters));
    }
}

TEST(MonetizationServices, AnAppMetricaEventWithoutWordsIsIgnoredWithAWarning)
{
    SdkTest::SdkApp run;
    auto recorder = std::make_shared<Recorder>();
    AnalyticsManager::AddEvents(recorder);
    // With no words there is nothing to use as a key, so the event is dropped before it reaches
    // the networks.
    MonetizationServices::Analytics::SendAppMetricaEvent("Extras", {});
    EXPECT_TRUE(recorder->sent.empty());
    const auto log = run.NativeLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("no parameters") != std::string::npos; }));
}

TEST(MonetizationServices, TheInternetIsAvailableOverAnyNetwork)
{
    SdkTest::SdkApp run;
    auto& platform = Engine::Platform::Get();
    for (auto [reach, available] : {std::pair{Engine::NetworkReachability::NotReachable, false},
                                    std::pair{Engine::NetworkReachability::ReachableViaCarrierDataNetwork, true},
                                    std::pair{Engine::NetworkReachability::ReachableViaLocalAreaNetwork, true}}) {
        // One app serves all three rows, so the answer has to follow the platform's current value.
        platform.internetReachability = reach;
        EXPECT_EQ(MonetizationServices::Internet::IsAvaialble(), available);
    }
}

TEST(MonetizationConstants, TheAdvertisingIdComesFromTheDeviceInfoClassOrIsNothing)
{
    {
        SdkTest::SdkApp run;
        // The expected id is read from default options, the same ones SdkApp's bridge was built
        // with.
        EXPECT_EQ(Monetization::Runtime::Sdk::MonetizationConstants::GetAdvertisingID(),
                  Sandbox::SandboxAndroidBridge::Options{}.advertisingId);
        EXPECT_EQ(run.android->LiveObjectCount(), 0u) << "the activity handle is given back";
        EXPECT_EQ(run.app.Journal().Calls("Android", "getAdvertisingId").size(), 1u);
    }
    {
        SdkTest::SdkApp run;
        Sandbox::SandboxAndroidBridge::Options noPlayServices;
        // An empty id must come back as no value, not as an optional holding an empty string. This
        // bridge is installed after SdkApp's constructor so that it takes the place of the default
        // one.
        noPlayServices.advertisingId.clear();
        Partners::Install<Partners::IAndroidBridge>(std::make_shared<Sandbox::SandboxAndroidBridge>(noPlayServices));
        EXPECT_EQ(Monetization::Runtime::Sdk::MonetizationConstants::GetAdvertisingID(), std::nullopt);
    }
    {
        Engine::Application bare; // no Android underneath
        EXPECT_EQ(Monetization::Runtime::Sdk::MonetizationConstants::GetAdvertisingID(), std::nullopt);
    }
}

} // namespace
