#include "platform/engine/Application.h"
#include "platform/engine/JsonDepth.h"
#include "support/TempDir.h"

#include <fstream>
#include <chrono>
#include <gtest/gtest.h>

using Engine::ContentError;
using Engine::ContentPack;
using Engine::ContentReader;

namespace {

void Write(const std::filesystem::path& file, std::string_view text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

/// The message of the ContentError that `action` throws; empty when it throws none.
template <class F> std::string ErrorOf(F&& action)
{
    try {
        action();
    } catch (const ContentError& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(ContentPack, LoadsAndCachesAndReportsMissingOrMalformedFilesByName)
{
    TestSupport::TempDir dir;
    Write(dir / "Levels/Level_01.json", R"({"title": "Runway"})");
    Write(dir / "Levels/Broken.json", "{\"title\": \"Runway\",\n  \"bases\": [1, 2,]\n}");
    ContentPack pack(dir.Path());

    EXPECT_TRUE(pack.Exists("Levels/Level_01"));
    EXPECT_FALSE(pack.Exists("Levels/Level_99"));
    const auto& level = pack.Load("Levels/Level_01");
    EXPECT_EQ(level["title"], "Runway");
    EXPECT_EQ(&pack.Load("Levels/Level_01"), &level);

    auto missing = ErrorOf([&] { pack.Load("Levels/Level_99"); });
    EXPECT_NE(missing.find((dir / "Levels/Level_99.json").string() + ": the content file is missing"),
              std::string::npos)
        << missing;

    auto malformed = ErrorOf([&] { pack.Load("Levels/Broken"); });
    EXPECT_NE(malformed.find((dir / "Levels/Broken.json").string() + ": not valid JSON"), std::string::npos)
        << malformed;
    EXPECT_NE(malformed.find("line 2"), std::string::npos) << malformed;
    Write(dir / "Levels/Huge.json", R"({"height": 1e700})");
    EXPECT_NE(ErrorOf([&] { pack.Load("Levels/Huge"); }).find("Huge.json: not valid JSON"), std::string::npos)
        << "a number beyond a double";

    Engine::Application app; // TryLoad logs to the current application
    EXPECT_EQ(pack.TryLoad("Levels/Broken"), std::nullopt);
    EXPECT_TRUE(app.Logger().Contains("Broken.json: not valid JSON"));
}

TEST(ContentPack, AFileNestedPastTheBoundIsMalformedAndOneAtTheBoundLoads)
{
    TestSupport::TempDir dir;
    auto nested = [](int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); };
    Write(dir / "AtBound.json", nested(Engine::kMaxJsonDepth));
    Write(dir / "PastBound.json", nested(Engine::kMaxJsonDepth + 1));
    ContentPack pack(dir.Path());
    EXPECT_TRUE(pack.Load("AtBound").is_array());
    EXPECT_EQ(ErrorOf([&] { pack.Load("PastBound"); }),
              (dir / "PastBound.json").string() + ": it nests deeper than 64 levels");
}

TEST(ContentPack, ParsedFilesAreSharedByLaterPacksOnlyWhileTheirTextIsTheSame)
{
    TestSupport::TempDir dir;
    Write(dir / "Tuning/Pace.json", R"({"speed": 1})");
    ContentPack firstPack(dir.Path());
    const nlohmann::json& first = firstPack.Load("Tuning/Pace");
    // A later pack of the process (a later launch of the game) takes the parsed document.
    ContentPack later(dir.Path());
    EXPECT_EQ(&later.Load("Tuning/Pace"), &first);
    // A file rewritten in between, even to the same length, is parsed anew.
    Write(dir / "Tuning/Pace.json", R"({"speed": 2})");
    ContentPack rewritten(dir.Path());
    EXPECT_EQ(rewritten.Load("Tuning/Pace")["speed"], 2);
    // A file last changed long before it was read is taken on its stamp; a rewrite stamps it anew.
    Write(dir / "Tuning/Old.json", R"({"speed": 4})");
    std::filesystem::last_write_time(dir / "Tuning/Old.json",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ContentPack oldPack(dir.Path());
    const nlohmann::json& old = oldPack.Load("Tuning/Old");
    ContentPack again(dir.Path());
    EXPECT_EQ(&again.Load("Tuning/Old"), &old);
    Write(dir / "Tuning/Old.json", R"({"speed": 5})");
    EXPECT_EQ(ContentPack(dir.Path()).Load("Tuning/Old")["speed"], 5);
    // One removed is missing, whatever was parsed before.
    std::filesystem::remove(dir / "Tuning/Pace.json");
    EXPECT_NE(ErrorOf([&] { ContentPack(dir.Path()).Load("Tuning/Pace"); }), "");
    // A broken file is never shared: the next pack reads it again and says so.
    Write(dir / "Tuning/Broken.json", "{");
    EXPECT_NE(ErrorOf([&] { ContentPack(dir.Path()).Load("Tuning/Broken"); }), "");
    EXPECT_NE(ErrorOf([&] { ContentPack(dir.Path()).Load("Tuning/Broken"); }), "");
    // Off, each pack parses its own.
    Write(dir / "Tuning/Pace.json", R"({"speed": 3})");
    ContentPack sharedPack(dir.Path());
    const nlohmann::json& shared = sharedPack.Load("Tuning/Pace");
    ContentPack::ShareParsedFiles(false);
    ContentPack own(dir.Path());
    EXPECT_NE(&own.Load("Tuning/Pace"), &shared);
    EXPECT_EQ(own.Load("Tuning/Pace")["speed"], 3);
    ContentPack::ShareParsedFiles(true);
}

TEST(ContentPack, ListNamesTheJsonFilesOfAFolderSorted)
{
    TestSupport::TempDir dir;
    for (auto name : {"Level_10", "Level_02", "Level_01", "level_00"})
        Write(dir / "Levels" / (std::string(name) + ".json"), "{}");
    Write(dir / "Levels/notes.txt", "not content");
    std::filesystem::create_directories(dir / "Levels/Nested.json");
    ContentPack pack(dir.Path());

    EXPECT_EQ(pack.List("Levels"), (std::vector<std::string>{"Levels/Level_01", "Levels/Level_02",
                                                             "Levels/Level_10", "Levels/level_00"}));
    EXPECT_TRUE(pack.List("Missing").empty());
    Write(dir / "Top.json", "{}");
    EXPECT_EQ(pack.List(""), (std::vector<std::string>{"Top"}));
}

TEST(ContentPack, NamesThatLeaveThePackAreRefused)
{
    TestSupport::TempDir dir;
    Write(dir / "secret.json", R"({"token": "x"})");
    Write(dir / "pack/Levels/Level_01.json", "{}");
    ContentPack pack(dir / "pack");

    const std::string names[] = {"../secret", "Levels/../../secret", (dir / "secret").string(),
                                 "",          "Levels//Level_01",    "Levels/./Level_01"};
    for (auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(pack.Exists(name));
        EXPECT_NE(ErrorOf([&] { pack.Load(name); }).find("not a content name"), std::string::npos);
    }
    EXPECT_TRUE(pack.List("..").empty());
    EXPECT_TRUE(pack.Exists("Levels/Level_01"));
}

TEST(ContentReader, ReadsTypedFieldsWithDefaults)
{
    TestSupport::TempDir dir;
    Write(dir / "Levels/Level_01.json", R"({
        "title": "Runway", "rounds": 4, "speed": 1.5, "ranked": true, "fog": null,
        "names": ["Ava", "Mia"],
        "bases": [{"name": "top_a", "grade": 3}, {"name": "bottom_c"}]
    })");
    ContentPack pack(dir.Path());
    auto level = ContentReader::Of(pack, "Levels/Level_01");

    EXPECT_EQ(level.Required<std::string>("title"), "Runway");
    EXPECT_EQ(level.Required<int>("rounds"), 4);
    EXPECT_EQ(level.Required<float>("speed"), 1.5f);
    EXPECT_EQ(level.Required<double>("rounds"), 4.0); // an integer is a number
    EXPECT_TRUE(level.Required<bool>("ranked"));
    EXPECT_EQ(level.Required<std::vector<std::string>>("names"), (std::vector<std::string>{"Ava", "Mia"}));
    EXPECT_EQ(level.Optional<float>("fog", 0.25f), 0.25f); // null reads as absent
    EXPECT_EQ(level.Optional<int>("music", 7), 7);
    EXPECT_FALSE(level.Has("fog"));

    auto bases = level.Elements("bases");
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_EQ(bases[1].Path(), "bases[1]");
    EXPECT_EQ(bases[1].Required<std::string>("name"), "bottom_c");
    EXPECT_EQ(bases[1].Optional<int>("grade", 0), 0);
    EXPECT_EQ(bases[0].Optional<int>("grade", 0), 3);
}

TEST(ContentReader, ErrorsNameTheFileAndTheFieldPath)
{
    TestSupport::TempDir dir;
    Write(dir / "Levels/Level_01.json", R"({
        "title": 12, "rounds": 2.5, "huge": 3000000000, "far": 1e300, "ranked": "yes", "names": ["Ava", 3],
        "bases": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": 7}, {}, 5],
        "camera": {"offset": {"y": "high"}}
    })");
    Write(dir / "Levels/List.json", "[1, 2]");
    ContentPack pack(dir.Path());
    const std::string file = (dir / "Levels/Level_01.json").string();
    auto level = ContentReader::Of(pack, "Levels/Level_01");

    struct Case
    {
        std::function<void()> read;
        std::string message;
    };
    const Case cases[] = {
        {[&] { level.Required<std::string>("title"); }, "title: expected a string, found the integer 12"},
        {[&] { level.Optional<std::string>("title", "x"); },
         "title: expected a string, found the integer 12"},
        {[&] { level.Required<int>("rounds"); }, "rounds: expected an integer, found the number 2.5"},
        {[&] { level.Required<int>("huge"); },
         "huge: expected an integer from -2147483648 to 2147483647, found 3000000000"},
        {[&] { level.Required<float>("far"); },
         "far: expected a number from -3.4028235e+38 to 3.4028235e+38, found 1e+300"},
        {[&] { level.Required<bool>("ranked"); }, "ranked: expected true or false, found a string"},
        {[&] { level.Required<std::vector<std::string>>("names"); },
         "names[1]: expected a string, found the integer 3"},
        {[&] { level.Required<std::string>("subtitle"); }, "subtitle: required field is missing"},
        {[&] { level.Elements("bases")[3].Required<std::string>("name"); },
         "bases[3].name: expected a string, found the integer 7"},
        {[&] { level.Elements("bases")[4].Required<std::string>("name"); },
         "bases[4].name: required field is missing"},
        {[&] { level.Elements("bases")[5].Required<std::string>("name"); },
         "bases[5]: expected an object, found the integer 5"},
        {[&] { level.Elements("title"); }, "title: expected an array, found the integer 12"},
        {[&] { level.Field("camera").Field("offset").Required<float>("y"); },
         "camera.offset.y: expected a number, found a string"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.read), file + ": " + c.message);
    }

    auto list = ContentReader::Of(pack, "Levels/List");
    EXPECT_EQ(ErrorOf([&] { list.Required<int>("count"); }),
              (dir / "Levels/List.json").string() + ": expected an object, found an array");
    EXPECT_EQ(list.As<std::vector<int>>(), (std::vector<int>{1, 2}));

    // A path is worked out only for an error: it is the same from a reader kept after the
    // ones it came from are gone, and below a reader made on a part of a document.
    const ContentReader kept = [&] { return level.Field("camera").Field("offset"); }();
    EXPECT_EQ(kept.Path(), "camera.offset");
    EXPECT_EQ(ErrorOf([&] { kept.Required<float>("y"); }), file + ": camera.offset.y: expected a number, found a string");
    EXPECT_EQ(ErrorOf([&] { kept.Required<float>("x"); }), file + ": camera.offset.x: required field is missing");
    const nlohmann::json ending = nlohmann::json::parse(R"({"zones": [{"box": {"w": 1}}, {"box": {"w": "wide"}}]})");
    const ContentReader zones("Ending.json", ending["zones"], "pointer.zones");
    const auto boxes = zones.Elements();
    EXPECT_EQ(boxes[1].Field("box").Path(), "pointer.zones[1].box");
    EXPECT_EQ(ErrorOf([&] { boxes[1].Field("box").Required<float>("w"); }),
              "Ending.json: pointer.zones[1].box.w: expected a number, found a string");
    EXPECT_EQ(ErrorOf([&] { boxes[0].Required<float>("h"); }), "Ending.json: pointer.zones[0].h: required field is missing");
}
