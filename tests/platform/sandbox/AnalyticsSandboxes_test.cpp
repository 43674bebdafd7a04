#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxAdjust.h"
#include "platform/sandbox/SandboxFirebase.h"
#include "platform/sandbox/SandboxGameAnalytics.h"
#include "platform/sandbox/SandboxMainThreadQueue.h"
#include "platform/sandbox/SandboxRemoteValues.h"
#include "platform/sandbox/SandboxScenario.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using Sandbox::SandboxFirebase;

// Completions run from the frames of the app, never from inside Post, so a caller can finish its
// own work before its callback runs.
TEST(MainThreadQueue, CompletionsRunInTheFirstFrameAtOrAfterTheirDelayInDueThenPostingOrder)
{
    Engine::Application app; // 1/60 s frames
    // Declared outside the block, so it outlives the queue whose callbacks write to it and can
    // still be read after the queue is gone.
    std::vector<std::string> ran;
    {
        Sandbox::MainThreadQueue queue;
        queue.Post(0.05, [&] { ran.push_back("late"); });
        queue.Post(0, [&] { ran.push_back("first"); });
        queue.Post(0, [&] {
            ran.push_back("second");
            // Posted while the queue is running its due completions, so it waits for the next
            // frame even with a delay of 0. Otherwise a completion that keeps posting itself could
            // hold up a frame forever.
            queue.Post(0, [&] { ran.push_back("chained"); });
        });
        queue.Post(-3, [&] { ran.push_back("negative is now"); });
        queue.Post(100, [&] { ran.push_back("never"); });
        EXPECT_TRUE(ran.empty()); // never inside the posting call
        app.Step();
        // The delay of -3 counts as 0 and doesn't jump ahead of the two posted before it.
        EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "negative is now"}));
        app.Step();
        EXPECT_EQ(ran.back(), "chained");
        // These make four frames in all, about 0.067 s, which is past the 0.05 s delay. Only the
        // 100 s completion is then left pending.
        app.RunFrames(2);
        EXPECT_EQ(ran.back(), "late");
        EXPECT_EQ(queue.Pending(), 1u);
    }
    app.RunFrames(10); // the queue is gone: its pending completion never runs
    EXPECT_EQ(ran.size(), 5u);
}

TEST(SandboxFirebase, TheServerIsFetchedActivatedAndReadWithItsSource)
{
    Engine::Application app;
    SandboxFirebase::Options options;
    options.server = {{"Level", "7"}};
    options.fetchLatency = 0.5;
    // Without jitter the fetch takes exactly its latency, which lets the frame count below be
    // compared with an exact number.
    options.fetchLatencyJitter = 0;
    SandboxFirebase firebase(options);

    std::optional<Partners::FirebaseDependencyStatus> status;
    firebase.CheckAndFixDependenciesAsync([&](Partners::FirebaseDependencyStatus s) { status = s; });
    // The dependency check hasn't answered yet, so the event is dropped: it is journalled with a
    // "dropped" mark but not kept among the logged events.
    firebase.LogEvent("too_early");
    EXPECT_TRUE(app.RunUntil([&] { return status.has_value(); }, 60));
    EXPECT_EQ(*status, Partners::FirebaseDependencyStatus::Available);
    EXPECT_TRUE(firebase.LoggedEvents().empty());
    EXPECT_EQ(app.Journal().Calls("Firebase", "logEvent")[0]["args"]["dropped"], true);

    bool defaultsSet = false;
    firebase.SetDefaultsAsync({{"Level", std::int64_t{1}}, {"Flag", true}}, [&](const auto&) { defaultsSet = true; });
    // The defaults take effect with their completion and not inside the call, so until the next
    // Step the key has only the static value.
    EXPECT_EQ(firebase.GetValue("Level").source, Partners::FirebaseValueSource::StaticValue);
    app.Step();
    ASSERT_TRUE(defaultsSet);
    EXPECT_EQ(firebase.GetValue("Level").LongValue(), 1);
    EXPECT_EQ(firebase.GetValue("Flag").source, Partners::FirebaseValueSource::DefaultValue);
    EXPECT_TRUE(firebase.GetValue("Flag").BooleanValue());

    std::optional<Partners::FirebaseTaskResult> fetched;
    const int start = static_cast<int>(app.Time().frameCount());
    // A fetch only brings the server's values in. GetValue goes on answering with the default 1
    // until they are activated, and then gives the text "7" with a remote source.
    firebase.FetchAsync(0, [&](const Partners::FirebaseTaskResult& r) { fetched = r; });
    ASSERT_TRUE(app.RunUntil([&] { return fetched.has_value(); }, 120));
    EXPECT_EQ(static_cast<int>(app.Time().frameCount()) - start, 30); // 0.5 s of 1/60 s frames
    EXPECT_FALSE(fetched->isFaulted);
    EXPECT_EQ(firebase.Info().lastFetchStatus, Partners::FirebaseLastFetchStatus::Success);
    EXPECT_EQ(firebase.GetValue("Level").LongValue(), 1); // fetched, not yet active

    bool activated = false;
    firebase.ActivateAsync([&](const auto&, bool a) { activated = a; });
    app.Step();
    // This needs the callback to have run and also to have reported that there was something to
    // activate.
    ASSERT_TRUE(activated);
    auto level = firebase.GetValue("Level");
    EXPECT_EQ(level.text, "7");
    EXPECT_EQ(level.source, Partners::FirebaseValueSource::RemoteValue);
    EXPECT_EQ(firebase.GetValue("Missing").text, "");
}

// Events are written as text without building an object: the journal and the kept events
// hold what the object {"name", "params"} would dump, a name given twice in its first place
// with its last value, numbers as the serializer writes them, odd text escaped or replaced.
TEST(SandboxFirebase, LoggedEventsAreTheTextTheirObjectWouldDump)
{
    using Partners::FirebaseParameter;
    Engine::Application app;
    SandboxFirebase firebase(SandboxFirebase::Options{});
    // Builds the reference object the slow way. Assigning to a name that is already in an
    // ordered_json replaces the value and keeps the position, so a, b, a, b becomes {"a": "again",
    // "b": 2.5}. An event without parameters gets no "params" key at all.
    const auto expected = [](std::string_view name, const std::vector<FirebaseParameter>& parameters) {
        nlohmann::ordered_json object{{"name", name}};
        if (!parameters.empty()) {
            nlohmann::ordered_json params = nlohmann::ordered_json::object();
            // The visit hands over the actual type held, so an int64 is written as -42 while the
            // double 3.0 keeps its decimal point.
            for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
            object["params"] = params;
        }
        return object;
    };
    // Holds quotes, a newline, a control character, a valid two-byte letter and, at the end, the
    // first byte of such a letter without its second. The spaces after \x01 and \xa9 also end
    // those escapes, since a hex escape takes in every hex digit that follows, and the c and a of
    // the next word are such digits.
    const std::string odd = "say \"hi\"\n\x01 caf\xc3\xa9 cut \xc3";
    const std::vector<std::vector<FirebaseParameter>> cases = {
        {},
        {{"value", 0.000123456789}, {"currency", std::string("USD")}},
        {{"count", std::int64_t{-42}}, {"big", 1e300}, {"whole", 3.0}, {"widened", static_cast<double>(0.15f)}},
        {{"a", std::int64_t{1}}, {"b", std::string("x")}, {"a", std::string("again")}, {"b", 2.5}},
        {{odd, odd}},
    };
    firebase.LogEvent("before_ready");
    std::optional<Partners::FirebaseDependencyStatus> status;
    firebase.CheckAndFixDependenciesAsync([&](Partners::FirebaseDependencyStatus s) { status = s; });
    ASSERT_TRUE(app.RunUntil([&] { return status.has_value(); }, 60));
    firebase.SetAnalyticsCollectionEnabled(true);
    for (const auto& parameters : cases) firebase.LogEvent(odd, parameters);
    firebase.SetAnalyticsCollectionEnabled(false);
    firebase.LogEvent("off", cases[1]);

    // The cut letter in the odd text would make a default dump throw. With the replace handler it
    // becomes the Unicode replacement character, and the text stays compact and otherwise
    // unescaped beyond ASCII.
    const auto replaced = [](const nlohmann::ordered_json& j) {
        return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    const auto calls = app.Journal().Calls("Firebase", "logEvent");
    // Two more than the cases: the event before the check answered and the one after collection
    // was switched off. Both are journalled, but neither is kept.
    ASSERT_EQ(calls.size(), cases.size() + 2);
    const auto logged = firebase.LoggedEvents();
    ASSERT_EQ(logged.size(), cases.size());
    auto dropped = expected("before_ready", {});
    dropped["dropped"] = true;
    EXPECT_EQ(calls[0]["args"], nlohmann::json::parse(replaced(dropped)));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string text = replaced(expected(odd, cases[i]));
        // The reference text is parsed again first, so that both sides already hold the
        // replacement character and can be dumped with the strict default.
        EXPECT_EQ(logged[i].dump(), nlohmann::ordered_json::parse(text).dump()) << i;
        // Logged after it: the other events, setAnalyticsCollectionEnabled and "off".
        EXPECT_EQ(app.Journal().RecentCalls(cases.size() + 2 - i)[0].args, text) << i;
    }
    auto off = expected("off", cases[1]);
    off["dropped"] = true;
    EXPECT_EQ(app.Journal().RecentCalls(1)[0].args, replaced(off));

    // Past the kept number the oldest go, their texts reused for the newest.
    firebase.SetAnalyticsCollectionEnabled(true);
    // Logging three more events than are kept must push out numbers 0, 1 and 2, along with
    // everything logged earlier. Number 3 is then the oldest and kept + 2 the newest.
    const auto kept = static_cast<std::int64_t>(SandboxFirebase::kKeptEvents);
    const auto event = [](std::int64_t n) {
        // The padding varies from 0 to 39 characters, so a reused text is at times longer than its
        // new content and any leftover from the old event would show.
        return std::vector<FirebaseParameter>{{"n", n}, {"pad", std::string(static_cast<std::size_t>(n % 40), 'x')}};
    };
    for (std::int64_t n = 0; n < kept + 3; ++n) firebase.LogEvent("n", event(n));
    const auto last = firebase.LoggedEvents();
    ASSERT_EQ(last.size(), SandboxFirebase::kKeptEvents);
    EXPECT_EQ(last.front(), expected("n", event(3)));
    EXPECT_EQ(last.back(), expected("n", event(kept + 2)));
}

// The first half sets an outcome and reads back the failure it reports. The second checks that the
// jitter depends on the seed alone.
TEST(SandboxFirebase, FetchOutcomesAndJitterFollowTheKnobsAndTheStream)
{
    using Outcome = SandboxFirebase::FetchOutcome;
    struct Row
    {
        Outcome outcome;
        bool completes;
        bool faulted;
        Partners::FirebaseFetchFailureReason reason;
    };
    for (Row row : {Row{Outcome::Failure, true, true, Partners::FirebaseFetchFailureReason::Error},
                    Row{Outcome::Throttled, true, true, Partners::FirebaseFetchFailureReason::Throttled},
                    Row{Outcome::Hang, false, false, Partners::FirebaseFetchFailureReason::Invalid}}) {
        Engine::Application app;
        SandboxFirebase::Options options;
        options.fetch = row.outcome;
        SandboxFirebase firebase(options);
        std::optional<Partners::FirebaseTaskResult> result;
        firebase.FetchAsync(0, [&](const Partners::FirebaseTaskResult& r) { result = r; });
        // Two seconds of frames are enough for the fetches that end. The hanging one must still
        // have no result after them, and its remaining columns are never compared.
        app.RunFrames(120);
        ASSERT_EQ(result.has_value(), row.completes);
        if (!row.completes) continue;
        EXPECT_EQ(result->isFaulted, row.faulted);
        EXPECT_EQ(firebase.Info().lastFetchStatus, Partners::FirebaseLastFetchStatus::Failure);
        EXPECT_EQ(firebase.Info().lastFetchFailureReason, row.reason);
    }

    auto framesToFetch = [](std::uint64_t seed) {
        Engine::Application app;
        SandboxFirebase::Options options;
        // With no fixed latency, the whole delay comes from the seeded stream.
        options.fetchLatency = 0;
        options.fetchLatencyJitter = 1;
        options.seed = seed;
        SandboxFirebase firebase(options);
        std::vector<std::int64_t> frames;
        for (int i = 0; i < 3; ++i) {
            bool done = false;
            firebase.FetchAsync(0, [&](const auto&) { done = true; });
            app.RunUntil([&] { return done; }, 200);
            // The frame count runs on from one fetch to the next, so each entry includes the
            // delays before it and one differing delay shifts the rest.
            frames.push_back(app.Time().frameCount());
        }
        return frames;
    };
    EXPECT_EQ(framesToFetch(5), framesToFetch(5));
    EXPECT_NE(framesToFetch(5), framesToFetch(6));
}

TEST(SandboxRemoteValues, EveryServableValueBecomesTextAndTheRestIsNamedAndLeftOut)
{
    // An array nested 200 levels deep, well over the limit of 64, so the key must be reported and
    // left out.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    auto remote = nlohmann::json::parse(R"({
        "text": "NaN", "int": 20, "negative": -3, "big": 18446744073709551615, "float": 0.15,
        "flag": false, "object": {"NextInterstitialDelay": 30}, "null": null})");
    remote["deep"] = nlohmann::json::parse(deep);
    std::vector<std::string> problems;
    // Texts pass through unchanged, even "NaN", and other values become their compact JSON. The
    // largest unsigned 64-bit number must keep all its digits, which a detour through a double
    // would lose.
    auto values = Sandbox::RemoteServerValues(remote, "Firebase", problems);
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"text", "NaN"},
                                                          {"int", "20"},
                                                          {"negative", "-3"},
                                                          {"big", "18446744073709551615"},
                                                          {"float", "0.15"},
                                                          {"flag", "false"},
                                                          {"object", R"({"NextInterstitialDelay":30})"}}));
    // Here deep comes before null although it was added last, because a plain nlohmann::json
    // object goes through its keys in sorted order.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "Firebase.deep: nested deeper than 64 levels; the key is left out",
                            "Firebase.null: expected a value, found null; the key is left out",
                        }));

    problems.clear();
    // When the top level is no object there are no keys to save, so the result is empty and the
    // one problem names just the source.
    EXPECT_TRUE(Sandbox::RemoteServerValues(nlohmann::json::array({1}), "GameAnalytics", problems).empty());
    EXPECT_EQ(problems, (std::vector<std::string>{"GameAnalytics: expected an object of key to value, found array"}));
}

TEST(AnalyticsSandboxKnobs, ScenarioKnobsBuildTheSandboxesAndAWrongOneIsNamed)
{
    Engine::Application app;
    // The arguments are the knobs, the values each server holds and the seed.
    Sandbox::Scenario scenario(
        nlohmann::json::parse(R"({"Firebase": {"dependencyStatus": "UnavailableOther", "fetch": "throttled",
                                                "fetchLatency": 3},
                                  "Adjust": {"attribution": {"network": "AppLovin", "trackerName": null},
                                             "attributionLatency": 0},
                                  "GameAnalytics": {"servesRemoteConfigs": false}})"),
        nlohmann::json::parse(R"({"Firebase": {"AdsSettings": {"ShowInternetPopup": false}},
                                  "GameAnalytics": {"GameConfig": 3}})"),
        9);
    auto firebase = SandboxFirebase::Options::From(scenario);
    EXPECT_EQ(firebase.dependencyStatus, Partners::FirebaseDependencyStatus::UnavailableOther);
    EXPECT_EQ(firebase.fetch, SandboxFirebase::FetchOutcome::Throttled);
    EXPECT_EQ(firebase.fetchLatency, 3);
    EXPECT_EQ(firebase.server.at("AdsSettings"), R"({"ShowInternetPopup":false})");
    // The sandbox draws from a stream seed derived for its own name, so its options have to carry
    // that one and not the 9 given to the scenario.
    EXPECT_EQ(firebase.seed, scenario.StreamSeed("Firebase"));
    auto adjust = Sandbox::SandboxAdjust::Options::From(scenario);
    ASSERT_TRUE(adjust.attribution);
    EXPECT_EQ(adjust.attribution->network, "AppLovin");
    // An explicit null in an attribution leaves the field unset, which is not the same as an empty
    // text.
    EXPECT_FALSE(adjust.attribution->trackerName);
    auto ga = Sandbox::SandboxGameAnalytics::Options::From(scenario);
    EXPECT_FALSE(ga.servesRemoteConfigs);
    // The server's values are still read when the sandbox is told not to serve them, so the two
    // settings stay independent.
    EXPECT_EQ(ga.remoteConfigs.at("GameConfig"), "3");

    // The default world: an organic attribution, Firebase available.
    Sandbox::Scenario world;
    EXPECT_EQ(Sandbox::SandboxAdjust::Options::From(world).attribution->network, "Organic");
    EXPECT_EQ(SandboxFirebase::Options::From(world).dependencyStatus, Partners::FirebaseDependencyStatus::Available);

    // Each row has one wrong knob and the start of the message that must name it by its full path.
    struct Row
    {
        const char* knobs;
        const char* message;
    };
    for (Row row : {Row{R"({"Firebase": {"fetch": "sometimes"}})", "Firebase.fetch: \"sometimes\" is not one of"},
                    Row{R"({"Firebase": {"dependencyStatus": "Fine"}})", "Firebase.dependencyStatus: \"Fine\""},
                    Row{R"({"Adjust": {"attribution": "organic"}})", "Adjust.attribution: expected an object or null"},
                    Row{R"({"Adjust": {"attribution": {"campaign": 3}}})", "Adjust.attribution.campaign: expected a text"},
                    Row{R"({"Adjust": {"attribution": {"campain": "x"}}})",
                        "Adjust.attribution.campain: not a field of an attribution (trackerToken, "},
                    Row{R"({"Firebase": {"fetchLatency": -1}})", "Firebase.fetchLatency: seconds must be zero or more"},
                    Row{R"({"Firebase": {"dependencyLatency": 1e308}})",
                        "Firebase.dependencyLatency: seconds must be at most 1000000, found 1e+308"},
                    Row{R"({"Adjust": {"attributionLatency": -0.5}})", "Adjust.attributionLatency: seconds must be"}}) {
        // Built outside the try, so a wrong knob has to be found by the options that read it and
        // not by the scenario's constructor.
        Sandbox::Scenario bad(nlohmann::json::parse(row.knobs), {}, 1);
        try {
            (void)SandboxFirebase::Options::From(bad);
            (void)Sandbox::SandboxAdjust::Options::From(bad);
            ADD_FAILURE() << row.knobs;
        } catch (const Sandbox::ScenarioError& e) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. The rest of a message, such as the list of allowed values, may change
            // freely.
            EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
        }
    }
    // Validate reports a problem as text instead of throwing, and an empty text means there is
    // none. A number written as a string is a problem.
    EXPECT_NE(Sandbox::Scenario::Validate(nlohmann::json::parse(R"({"Firebase": {"fetchLatency": "1"}})"), {}), "");
}

TEST(SandboxGameAnalytics, RemoteConfigsArriveAfterTheirLatencyAndAreJournalled)
{
    Engine::Application app;
    Sandbox::SandboxGameAnalytics::Options options;
    options.remoteConfigsLatency = 0.5;
    options.remoteConfigs = {{"ShowGuidePanel", "True"}};
    Sandbox::SandboxGameAnalytics ga(options);
    ga.Initialize();
    EXPECT_FALSE(ga.IsRemoteConfigsReady());
    EXPECT_TRUE(app.RunUntil([&] { return ga.IsRemoteConfigsReady(); }, 60));
    // The fallback differs from the configured text, so getting "True" shows that the value came
    // from the remote configs.
    EXPECT_EQ(ga.GetRemoteConfigsValueAsString("ShowGuidePanel", "False"), "True");
    EXPECT_EQ(app.Journal().Calls("GameAnalytics", "remoteConfigsReady").size(), 1u);
    ga.SubscribeMaxImpressions();
    EXPECT_EQ(ga.MaxImpressionSubscriptions(), 1);
}

TEST(SandboxFirebase, ALoggedEventIsJournalledAndKeptAsTheDumpOfItsObjectWritesIt)
{
    Engine::Application app;
    SandboxFirebase firebase(SandboxFirebase::Options{});
    bool ready = false;
    firebase.CheckAndFixDependenciesAsync([&](auto) { ready = true; });
    ASSERT_TRUE(app.RunUntil([&] { return ready; }, 60));
    // Collection is switched on once the dependency check has answered, as events are dropped
    // while either is lacking.
    firebase.SetAnalyticsCollectionEnabled(true);
    using P = Partners::FirebaseParameter;
    const std::vector<std::vector<P>> cases = {
        {},
        {{"value", 0.0012799218377550112}, {"whole", 2.0}, {"count", std::int64_t{-3}}, {"where", "caf\xc3\xa9 \"x\"\n"}},
        {{"a", std::int64_t{1}}, {"b", 2.5}, {"a", std::string("again")}}, // the object keeps a name once
        {{"bad", std::string("\xff")}},
    };
    for (const auto& parameters : cases) {
        nlohmann::ordered_json expected{{"name", "event"}};
        if (!parameters.empty()) {
            expected["params"] = nlohmann::ordered_json::object();
            // As a repeated name overwrites the earlier value in place, the third case must come
            // out with "again" first and b second.
            for (const auto& p : parameters) std::visit([&](const auto& v) { expected["params"][p.name] = v; }, p.value);
        }
        firebase.LogEvent("event", parameters);
        // The byte 0xff can't occur in UTF-8, so the last case can be dumped only with the replace
        // handler.
        const auto text = expected.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        // The journal's newest entry must match character for character. Comparing text and not
        // parsed JSON also catches a different key order or number format.
        EXPECT_EQ(app.Journal().RecentCalls(1).at(0).args, text);
        EXPECT_EQ(firebase.LoggedEvents().back().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                  text);
    }
}
