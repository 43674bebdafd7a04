#include "platform/engine/Application.h"
#include "support/TempDir.h"

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Gives the file's lines without their newlines; a file that cannot be opened gives an empty list,
// so callers that check the size also catch that.
std::vector<std::string> ReadLines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Engine::Application::Options QuarterSecondFrames()
{
    Engine::Application::Options options;
    options.step = 0.25; // exact in binary, so the times below print exactly
    return options;
}

} // namespace

TEST(Journal, LinesKeepTheDocumentedKeyOrderAndTheCallersArgumentOrder)
{
    TestSupport::TempDir dir;
    Engine::Application app(QuarterSecondFrames());
    std::string error;
    ASSERT_TRUE(app.Journal().Open(dir / "journal.jsonl", error)) << error;

    app.RunFrames(2);
    app.Time().SetTimeScale(0.5f);
    app.RunFrames(2);
    app.Journal().Record("GameAnalytics", "progression", {{"status", "Start"}, {"progression", "Level_0"}});
    app.Journal().Record("MAX", "trackEvent", {{"name", "level_start"}, {"params", {{"LevelNo", "0"}}}});
    app.Journal().Record("UMP", "reset");
    app.RunFrames(1);
    app.Journal().RecordText("UMP", "reset", "{}");
    app.SetPaused(true); // game time stands still, the frame and real time go on
    app.RunFrames(1);
    app.Journal().RecordStrings("UMP", "reset", {});
    ASSERT_TRUE(app.Journal().Close());

    EXPECT_EQ(ReadLines(dir / "journal.jsonl"),
              (std::vector<std::string>{
                  R"({"frame":4,"time":0.75,"realtime":1.0,"sdk":"GameAnalytics","call":"progression",)"
                  R"("args":{"status":"Start","progression":"Level_0"}})",
                  R"({"frame":4,"time":0.75,"realtime":1.0,"sdk":"MAX","call":"trackEvent",)"
                  R"("args":{"name":"level_start","params":{"LevelNo":"0"}}})",
                  R"({"frame":4,"time":0.75,"realtime":1.0,"sdk":"UMP","call":"reset","args":{}})",
                  R"({"frame":5,"time":0.875,"realtime":1.25,"sdk":"UMP","call":"reset","args":{}})",
                  R"({"frame":6,"time":0.875,"realtime":1.5,"sdk":"UMP","call":"reset","args":{}})",
              }));
}

TEST(Journal, KeptEntriesAreFilteredAndBounded)
{
    Engine::Application app;
    auto& journal = app.Journal();
    journal.Record("GameAnalytics", "design", {{"event", "TaptoPlay:LevelNo_0"}});
    // One step between the records makes the frame numbers differ: the first entry belongs to
    // frame 0, the Firebase one to frame 1.
    app.Step();
    journal.Record("Firebase", "logEvent", {{"name", "ad_impression"}});
    journal.Record("GameAnalytics", "progression", {{"status", "Start"}});

    ASSERT_EQ(journal.Entries("GameAnalytics").size(), 2u);
    EXPECT_EQ(journal.Entries("GameAnalytics")[1]["args"]["status"], "Start");
    ASSERT_EQ(journal.Calls("Firebase", "logEvent").size(), 1u);
    EXPECT_EQ(journal.Calls("Firebase", "logEvent")[0]["frame"], 1);
    EXPECT_EQ(journal.Recent(1)[0]["call"], "progression");
    EXPECT_EQ(journal.Entries().size(), 3u);

    // Exactly as many records as the list can hold, so the three made above are pushed out and n =
    // 0 becomes the oldest.
    for (std::size_t i = 0; i < Engine::Journal::kKeptEntries; ++i)
        journal.Record("Adjust", "trackEvent", {{"n", i}});
    auto kept = journal.Entries();
    ASSERT_EQ(kept.size(), Engine::Journal::kKeptEntries);
    EXPECT_EQ(kept.front()["args"]["n"], 0); // the three oldest went first
    // The total counts the dropped entries too, hence the three on top of the limit.
    EXPECT_EQ(journal.TotalRecorded(), Engine::Journal::kKeptEntries + 3);
    journal.ClearKept();
    EXPECT_TRUE(journal.Entries().empty());
}

TEST(Journal, OpenReplacesTheFileAndReportsOneItCannotWrite)
{
    TestSupport::TempDir dir;
    Engine::Application app;
    std::string error;
    // A missing parent folder makes Open fail: it is not created, the error text names the path,
    // and the journal stays in the not-writing state.
    EXPECT_FALSE(app.Journal().Open(dir / "no-such-folder" / "journal.jsonl", error));
    EXPECT_NE(error.find((dir / "no-such-folder" / "journal.jsonl").string()), std::string::npos) << error;
    EXPECT_FALSE(app.Journal().IsWriting());

    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // Open replaces the file.
    std::ofstream(dir / "journal.jsonl") << "old line\n";
    ASSERT_TRUE(app.Journal().Open(dir / "journal.jsonl", error)) << error;
    EXPECT_TRUE(app.Journal().IsWriting());
    // Written through at once, so the file is whole even if the process dies next.
    app.Journal().Record("AdMob", "loadAd", {{"unit", std::string("bad \xff byte")}});
    // Read while the journal is still open. One line means both that the old content is gone and
    // that the new record has already reached the file.
    auto lines = ReadLines(dir / "journal.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    auto parsed = nlohmann::json::parse(lines[0]); // invalid UTF-8 is replaced, not fatal
    EXPECT_EQ(parsed["sdk"], "AdMob");
}

TEST(Journal, ALongRunKeepsOnlyTheLatestLinesWhileTheFileGetsThemAll)
{
    TestSupport::TempDir dir;
    Engine::Application app;
    auto& journal = app.Journal();
    std::string error;
    ASSERT_TRUE(journal.Open(dir / "journal.jsonl", error)) << error;
    // With room for three, the five records n = 0 to 4 leave 2, 3 and 4 in memory, so the front is
    // 2.
    journal.KeepEntries(3);
    for (int i = 0; i < 5; ++i)
        journal.Record("GameAnalytics", "design", {{"n", i}, {"event", "Tap"}});

    auto kept = journal.Entries();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front()["args"]["n"], 2);
    // For display: the arguments as the line has them, in the caller's order.
    auto recent = journal.RecentCalls(2);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[1].sdk, "GameAnalytics");
    EXPECT_EQ(recent[1].call, "design");
    EXPECT_EQ(recent[1].args, R"({"n":4,"event":"Tap"})");

    // A limit of zero empties the list at once and keeps later records out of it, yet they are
    // still counted and written: five before and one after make six.
    journal.KeepEntries(0);
    EXPECT_TRUE(journal.Entries().empty());
    journal.Record("MAX", "trackEvent");
    EXPECT_TRUE(journal.RecentCalls(8).empty());
    EXPECT_EQ(journal.TotalRecorded(), 6u);
    ASSERT_TRUE(journal.Close());
    EXPECT_EQ(ReadLines(dir / "journal.jsonl").size(), 6u);
}

// Lines are built without a JSON object where the caller has the args as text, and names
// that need escapes are escaped as a dumped object would have them.
TEST(Journal, TextArgsAndEscapedNamesWriteTheLinesAnObjectWould)
{
    Engine::Application app;
    auto& journal = app.Journal();
    journal.Record("Android", "Vibrate", {{"class", "a.b.C"}, {"ms", 50}});
    journal.RecordText("Android", "Vibrate", R"({"class":"a.b.C","ms":50})");
    // The space after \x01 is needed: a hex escape takes as many hex digits as follow, and c, a
    // and f are all hex digits. The last two bytes are one valid UTF-8 character.
    const std::string odd = "say \"hi\"\n\x01 caf\xc3\xa9";
    journal.Record(odd, odd);
    // Oldest first: 0 came from Record, 1 from RecordText, 2 has the odd names.
    auto recent = journal.Recent(3);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0]["args"], recent[1]["args"]);
    EXPECT_EQ(recent[2]["sdk"], odd);
    EXPECT_EQ(recent[2]["call"], odd);
    EXPECT_EQ(journal.RecentCalls(2)[0].args, R"({"class":"a.b.C","ms":50})");

    // The kept ring, wrapped and then narrowed, still gives the newest lines oldest first.
    journal.KeepEntries(3);
    // The seven records leave 4, 5 and 6 in the ring. Narrowing to two drops 4, and recording 7
    // then drops 5, which leaves 6 and 7.
    for (int i = 0; i < 7; ++i) journal.Record("MAX", "trackEvent", {{"n", i}});
    journal.KeepEntries(2);
    journal.Record("MAX", "trackEvent", {{"n", 7}});
    auto kept = journal.Entries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["args"]["n"], 6);
    EXPECT_EQ(kept[1]["args"]["n"], 7);
}

// String args written without an object give the very text an object's dump gives, for
// the messages that need escapes or replacement too.
TEST(Journal, StringArgsWriteTheTextAnObjectWould)
{
    Engine::Application app;
    auto& journal = app.Journal();
    // Covers plain text, an empty string, quotes and a backslash, control characters, valid UTF-8,
    // and a two-byte character cut after its first byte.
    const std::string messages[] = {"Data Saved.", "", "say \"hi\" \\ there", "line\nnext\t\x01",
                                    "caf\xc3\xa9", "cut \xc3"};
    for (const auto& message : messages) {
        journal.Record("Android", "logMessage", {{"class", "a.b.Logger"}, {"message", message}});
        journal.RecordStrings("Android", "logMessage", {{"class", "a.b.Logger"}, {"message", message}});
        // Index 0 is the line Record made through an object, the reference; index 1 is the one
        // from RecordStrings.
        auto calls = journal.RecentCalls(2);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].args, calls[0].args) << message;
    }
}

// Args given as fields, each only referred to, give the very text the same values in an
// object give: numbers as the serializer writes them (shortest round trip, the precision a
// float widens to, NaN as null), absent optional texts as null, a map of texts in its order.
TEST(Journal, FieldArgsWriteTheTextAnObjectWould)
{
    using Field = Engine::Journal::Field;
    Engine::Application app;
    auto& journal = app.Journal();
    const auto same = [&](const nlohmann::ordered_json& object, std::initializer_list<Field> fields) {
        journal.Record("MAX", "onAdRevenuePaid", object);
        journal.RecordFields("MAX", "onAdRevenuePaid", fields);
        auto calls = journal.RecentCalls(2);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].args, calls[0].args);
    };
    const std::string odd = "say \"hi\"\n\x01 caf\xc3\xa9 cut \xc3";
    const std::optional<std::string> absent, present = std::string("AppLovin");
    const std::map<std::string, std::string> payload{{"b", "2"}, {"a", odd}};
    const nlohmann::ordered_json nested = {{"z", 1}, {"a", {1.5, "x"}}};
    const float widened = 0.15f;
    same({{"revenue", 0.000123456789}, {"format", "BANNER"}, {"text", odd}},
         {{"revenue", 0.000123456789}, {"format", "BANNER"}, {"text", std::string_view(odd)}});
    same({{"a", 1e300}, {"b", -0.0}, {"c", 3.0}, {"d", widened}, {"e", std::nan("")}},
         {{"a", 1e300}, {"b", -0.0}, {"c", 3.0}, {"d", widened}, {"e", std::nan("")}});
    same({{"i", -7}, {"big", std::int64_t{-9007199254740993}}, {"u", std::uint64_t{18446744073709551615u}}, {"t", true},
          {"f", false}},
         {{"i", -7}, {"big", std::int64_t{-9007199254740993}}, {"u", std::uint64_t{18446744073709551615u}}, {"t", true},
          {"f", false}});
    same({{"none", nullptr}, {"absent", nullptr}, {"present", "AppLovin"}},
         {{"none", nullptr}, {"absent", absent}, {"present", present}});
    same({{"payload", payload}, {"empty", std::map<std::string, std::string>{}}, {"nested", nested}},
         {{"payload", payload}, {"empty", std::map<std::string, std::string>{}}, {"nested", nested}});
    same(nlohmann::ordered_json::object(), {});
}
