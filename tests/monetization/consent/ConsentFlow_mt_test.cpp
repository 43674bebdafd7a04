// The consent attempt through the sandbox consent SDK, whose completions arrive on its own
// thread: every scenario of the scenario file, with the results, their thread and the
// three preferences.
#include "monetization/consent/ConsentTestSupport.h"
#include "monetization/sdk/InternetPanelManager.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/engine/Platform.h"

#include <gtest/gtest.h>

namespace {

using ConsentTest::ConsentApp;
using Monetization::Runtime::Consent::ConsentManager;
using Monetization::Runtime::Consent::UMPStatus;
using Outcome = Sandbox::SandboxUmp::Outcome;
using Prefs = MonetizationPreferences;

// One launch: what the sandbox is told to do, and the results and preferences that must follow.
// The expected results are compared in full and in order, so a surplus result fails as much as a
// missing one.
struct Scenario
{
    const char* name;
    Outcome outcome;
    const char* geography;
    const char* tap; // the button tapped when a form shows, or null
    std::vector<UMPStatus> expected;
    bool europeanArea;
    bool personalized;
};

// GoogleTest finds this by argument-dependent lookup and prints the scenario's name in its
// messages instead of the object's bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class ConsentScenarios : public testing::TestWithParam<Scenario>
{};

// Runs 2400 frames, forty seconds at sixty a second, and does not stop at the first result, so a
// timeout or a late form that follows it is recorded too. When a form shows and the scenario names
// a button, the tap comes right after the step that revealed it.
TEST_P(ConsentScenarios, ReachTheCallbackOnTheMainThreadAndSetThePreferences)
{
    const auto& s = GetParam();
    Sandbox::SandboxUmp::Options options;
    options.outcome = s.outcome;
    options.geography = s.geography;
    ConsentApp run(options);
    run.Start();
    // Past the ten-second timeout and the hang.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        run.app.Step();
        if (s.tap && run.ump->VisibleForm()) {
            ASSERT_TRUE(run.Tap(s.tap));
        }
    }
    EXPECT_EQ(run.Statuses(), s.expected);
    for (std::size_t i = 0; i < run.onMainThread.size(); ++i)
        EXPECT_TRUE(run.onMainThread[i]) << "result " << i << " came on the consent SDK's thread";
    for (const auto& show : run.app.Journal().Calls("UMP", "showConsentForm"))
        EXPECT_EQ(show["args"]["mainThread"], true) << "the form was shown off the main thread";
    // True in all eight scenarios, refusal and errors included, so this preference does not tell
    // whether the user agreed. PersonalizedAds is the one that turns false on a refusal.
    EXPECT_TRUE(Prefs::HasUserConsent_UMP.Get());
    EXPECT_EQ(Prefs::ConsentEuropeanArea.Get(), s.europeanArea);
    EXPECT_EQ(Prefs::PersonalizedAds.Get(), s.personalized);
    // The first result stays even when others follow: after the hang it remains Timeout, although
    // ShowSuccess comes later.
    ASSERT_TRUE(ConsentManager::FirstResult());
    EXPECT_EQ(ConsentManager::FirstResult()->Status, s.expected.front());
}

// The last two columns leave their fresh-install values, false and true, only where a form is
// answered: accepting changes the first, refusing changes both. A failure before the form has
// loaded still lets the timeout follow, while a failure to show it does not.
const Scenario kScenarios[] = {
    // No form: the update allows ads, and the timeout still reports later; the stored
    // consent keeps its fresh-install values.
    {"NoFormRequired", Outcome::NoFormRequired, "EEA", nullptr, {UMPStatus::CanRequestAds, UMPStatus::Timeout}, false, true},
    {"OutsideTheEea", Outcome::Form, "notEEA", nullptr, {UMPStatus::CanRequestAds, UMPStatus::Timeout}, false, true},
    // A loaded form silences the timeout.
    {"Accept", Outcome::Form, "EEA", "ConsentButton", {UMPStatus::ShowSuccess}, true, true},
    {"Refuse", Outcome::Form, "EEA", "DoNotConsentButton", {UMPStatus::ShowSuccess}, true, false},
    {"UpdateError", Outcome::UpdateError, "EEA", nullptr, {UMPStatus::UpdateError, UMPStatus::Timeout}, false, true},
    {"LoadError", Outcome::LoadError, "EEA", nullptr, {UMPStatus::LoadError, UMPStatus::Timeout}, false, true},
    {"ShowError", Outcome::ShowError, "EEA", nullptr, {UMPStatus::ShowError}, false, true},
    // The update hangs past the timeout; the form then loads late and is answered.
    {"HangPastTheTimeout", Outcome::Hang, "EEA", "ConsentButton", {UMPStatus::Timeout, UMPStatus::ShowSuccess}, true, true},
};

// The scenario name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sandbox, ConsentScenarios, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsentFlow, ErrorsCarryTheSdkTextAndTheTimeoutComesAfterItsDelay)
{
    Sandbox::SandboxUmp::Options options;
    options.outcome = Outcome::UpdateError;
    ConsentApp run(options);
    run.Start();
    const double started = run.app.Time().realtime();
    ASSERT_TRUE(run.app.RunUntil([&] { return run.results.size() == 1; }, 600));
    EXPECT_EQ(run.results[0].Message, "Sandbox: the consent information could not be updated (network error)");
    ASSERT_TRUE(run.app.RunUntil([&] { return run.results.size() == 2; }, 60 * 20));
    EXPECT_EQ(run.results[1], ConsentTest::UMPResult(UMPStatus::Timeout, "OK"));
    // The delay counts from the start of the attempt, not from the error in between. The tolerance
    // of 0.05 seconds is about three frames at sixty a second.
    EXPECT_NEAR(run.app.Time().realtime() - started, 10.0, 0.05);
}

TEST(ConsentFlow, AcceptedFormRecomputesThePreferencesBeforeTheResultAndSkipsTheTimeout)
{
    ConsentApp run;
    bool personalizedSeenByCallback = false;
    bool europeSeenByCallback = false;
    // Passes its own callback so that the preferences are read at the moment of the result;
    // reading them afterwards would not prove the order.
    ConsentManager::InitializeAsync([&](ConsentTest::UMPResult result) {
        run.results.push_back(result);
        personalizedSeenByCallback = Prefs::PersonalizedAds.Get();
        europeSeenByCallback = Prefs::ConsentEuropeanArea.Get();
    });
    ASSERT_TRUE(run.WaitForForm());
    EXPECT_TRUE(run.results.empty());
    run.app.RunFor(12); // the timeout passes while the form is up
    EXPECT_TRUE(run.results.empty());
    const auto log = run.NativeLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "[UMP] Skipping consent timeout because form is already loaded, showed or accepted"),
              log.end());
    ASSERT_TRUE(run.Tap("ConsentButton"));
    ASSERT_TRUE(run.app.RunUntil([&] { return !run.results.empty(); }, 120));
    EXPECT_EQ(run.results[0].Status, UMPStatus::ShowSuccess);
    // This is the telling check: the preference is false on a fresh install, while PersonalizedAds
    // is already true and would pass even if the callback came too early.
    EXPECT_TRUE(europeSeenByCallback);
    EXPECT_TRUE(personalizedSeenByCallback);
    EXPECT_EQ(Partners::Get<Partners::IUmp>().ConsentStatus(), Partners::UmpConsentStatus::Obtained);
}

TEST(ConsentFlow, ASecondLaunchReportsHasConsentAtOnceThenTheUpdateWithoutATimeout)
{
    ConsentApp run;
    run.Start();
    ASSERT_TRUE(run.WaitForForm());
    ASSERT_TRUE(run.Tap("ConsentButton"));
    ASSERT_TRUE(run.app.RunUntil([&] { return !run.results.empty(); }, 120));

    // The next launch: the same device store in a new process.
    auto store = run.app.Store().Entries();
    ConsentApp next;
    for (const auto& entry : store) {
        // The entries hold their values as text, so the type picks the setter that restores each
        // one as the type it was saved with.
        if (entry.type == Engine::KeyValueStore::Type::Int) next.app.Store().SetInt(entry.key, std::stoi(entry.value));
        if (entry.type == Engine::KeyValueStore::Type::String) next.app.Store().SetString(entry.key, entry.value);
        if (entry.type == Engine::KeyValueStore::Type::Float) next.app.Store().SetFloat(entry.key, std::stof(entry.value));
    }
    // The sandbox that came with ConsentApp was made before the entries were copied, so a new one
    // is installed after them and before Start.
    next.ump = std::make_shared<Sandbox::SandboxUmp>(Sandbox::SandboxUmp::Options{});
    Partners::Install<Partners::IUmp>(next.ump);
    next.Start();
    // No frame has run yet, so this result has to come from inside Start.
    ASSERT_EQ(next.Statuses(), std::vector<UMPStatus>{UMPStatus::HasConsent}) << "reported within the call";
    next.app.RunFor(15);
    // Fifteen seconds outlast the ten-second timeout, so a timeout left running would show up here
    // as a third result.
    EXPECT_EQ(next.Statuses(), (std::vector<UMPStatus>{UMPStatus::HasConsent, UMPStatus::CanRequestAds}));
    EXPECT_EQ(next.ump->VisibleForm(), nullptr);
}

TEST(ConsentFlow, WaitsForConnectivityBeforeAskingAnything)
{
    ConsentApp run;
    // Held by reference, so the assignments below change the platform's own state.
    auto& reachability = Engine::Platform::Get().internetReachability;
    reachability = Engine::NetworkReachability::NotReachable;
    run.Start();
    run.app.RunFor(30);
    // Thirty seconds offline give no result, not even a timeout, so the ten seconds do not run
    // while the attempt waits for a connection.
    EXPECT_TRUE(run.results.empty());
    EXPECT_TRUE(run.app.Journal().Calls("UMP", "requestConsentInfoUpdate").empty());
    reachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    const double cameOnline = run.app.Time().realtime();
    ASSERT_TRUE(run.app.RunUntil([&] { return !run.app.Journal().Calls("UMP", "requestConsentInfoUpdate").empty(); },
                                 60 * 3));
    // Connectivity is polled, so the request may lag by up to one recheck interval; the extra 0.05
    // allows for frame steps.
    EXPECT_LE(run.app.Time().realtime() - cameOnline, Monetization::Runtime::Internet::InternetPanelManager::kWaitRecheckSeconds + 0.05);
}

TEST(ConsentFlow, DebugGeographySendsTheTestDevicesAndDisabledSendsNone)
{
    for (auto geography : {Monetization::Runtime::Consent::DebugGeography::GDPR,
                           Monetization::Runtime::Consent::DebugGeography::Disabled}) {
        Sandbox::SandboxUmp::Options options;
        options.geography = "notEEA"; // GDPR must still force the EEA form
        ConsentApp run(options);
        Monetization::Runtime::Consent::ConsentConfiguration settings;
        settings.Geography = geography;
        // Goes to UMP directly in order to pass its own settings. The journal is read right after
        // the call, so the request must be made before a frame runs.
        ConsentManager::UMP().Initialize(settings, [&](ConsentTest::UMPResult r) { run.results.push_back(r); });
        const auto requests = run.app.Journal().Calls("UMP", "requestConsentInfoUpdate");
        ASSERT_EQ(requests.size(), 1u);
        const auto& args = requests[0]["args"];
        run.app.RunFor(2);
        if (geography == Monetization::Runtime::Consent::DebugGeography::GDPR) {
            EXPECT_EQ(args["debugGeography"], "EEA");
            EXPECT_EQ(args["testDeviceHashedIds"].size(), 3u);
            EXPECT_EQ(args["testDeviceHashedIds"][0], "SIMULATOR");
            EXPECT_NE(run.ump->VisibleForm(), nullptr);
        } else {
            // A lookup on a const object cannot add a key, so debugGeography has to be present
            // with a null value, whereas the device list must be missing altogether.
            EXPECT_TRUE(args["debugGeography"].is_null());
            EXPECT_FALSE(args.contains("testDeviceHashedIds"));
            // Two seconds are too short for the timeout, so only the result of the update is here.
            EXPECT_EQ(run.Statuses(), std::vector<UMPStatus>{UMPStatus::CanRequestAds});
        }
    }
}

} // namespace

namespace {

// Subscribes once before the attempt and once after both results are in. The early subscriber
// hears CanRequestAds but not the Timeout. The late one is called within the subscription itself
// and gets that same first result, not the latest one.
TEST(ConsentFlow, TheFirstResultSignalFiresOnceAlthoughALateTimeoutFollows)
{
    Sandbox::SandboxUmp::Options options;
    options.outcome = Outcome::NoFormRequired;
    ConsentApp run(options);
    std::vector<UMPStatus> first;
    ConsentManager::OnFirstResult([&](const ConsentTest::UMPResult& r) { first.push_back(r.Status); });
    run.Start();
    run.app.RunFor(15);
    ASSERT_EQ(run.Statuses(), (std::vector<UMPStatus>{UMPStatus::CanRequestAds, UMPStatus::Timeout}));
    EXPECT_EQ(first, std::vector<UMPStatus>{UMPStatus::CanRequestAds});
    ConsentManager::OnFirstResult([&](const ConsentTest::UMPResult& r) { first.push_back(r.Status); });
    EXPECT_EQ(first, (std::vector<UMPStatus>{UMPStatus::CanRequestAds, UMPStatus::CanRequestAds}))
        << "a late subscriber hears the first result at once";
}

} // namespace
