#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxScenario.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

std::filesystem::path Write(const TestSupport::TempDir& dir, const std::string& name, const std::string& text)
{
    auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(Scenario, TheDefaultWorldAnswersEveryFallbackAndEmptySections)
{
    Sandbox::Scenario world;
    EXPECT_EQ(world.seed(), 1u);
    EXPECT_TRUE(world.Section("UMP").is_object());
    EXPECT_TRUE(world.Section("UMP").empty());
    EXPECT_TRUE(world.Remote("Firebase").empty());
    EXPECT_EQ(world.Text("UMP", "geography", "EEA"), "EEA");
    EXPECT_EQ(world.Number("UMP", "updateLatency", 0.5), 0.5);
    EXPECT_TRUE(world.Flag("UMP", "privacyOptionsRequired", true));
}

TEST(Scenario, LoadReadsBothFilesAndTypedReadsNameAWrongType)
{
    TestSupport::TempDir dir;
    auto knobs = Write(dir, "sandbox.json", R"({"UMP": {"geography": "notEEA", "updateLatency": 2},
                                                "Firebase": {"dependency": 3}})");
    auto remote = Write(dir, "remote.json", R"({"Firebase": {"AdsSettings": "{}"}, "GameAnalytics": {"k": "v"}})");
    std::string error;
    auto scenario = Sandbox::Scenario::Load(knobs, remote, 7, error);
    ASSERT_TRUE(scenario) << error;
    EXPECT_EQ(scenario->Text("UMP", "geography", "EEA"), "notEEA");
    EXPECT_EQ(scenario->Number("UMP", "updateLatency", 0), 2.0);
    EXPECT_EQ(scenario->Remote("GameAnalytics").at("k"), "v");
    // Unknown knobs pass Load; a read with the wrong type names the knob and what it found.
    try {
        scenario->Text("Firebase", "dependency", "Available");
        FAIL() << "a number read as a text must throw";
    } catch (const Sandbox::ScenarioError& e) {
        EXPECT_STREQ(e.what(), "Firebase.dependency: expected a text, found number 3");
    }
    EXPECT_THROW(scenario->Flag("UMP", "geography", false), Sandbox::ScenarioError);
}

TEST(Scenario, LoadRejectsBadFilesNamingTheFileAndField)
{
    struct Case
    {
        const char* sandbox;
        const char* remote;
        const char* expected; // a part of the error
    };
    const Case cases[] = {
        {"{nope", nullptr, "sandbox file"},
        {"[1, 2]", nullptr, "expected a JSON object of sections"},
        {R"({"UMP": 3})", nullptr, "UMP: expected an object of knobs"},
        {R"({"UMP": {"geography": 1}})", nullptr, "UMP.geography: expected a text, found number 1"},
        {R"({"UMP": {"outcome": "explode"}})", nullptr, "UMP.outcome: \"explode\" is not one of form,"},
        {R"({"UMP": {"hangSeconds": "long"}})", nullptr, "UMP.hangSeconds: expected a number"},
        {R"({"UMP": {"privacyOptionsRequired": 1}})", nullptr, "UMP.privacyOptionsRequired: expected true or false"},
        {"{}", R"({"Firebase": [1]})", "remote file"},
        {"{}", "\"text\"", "expected a JSON object of servers"},
    };
    for (const auto& c : cases) {
        TestSupport::TempDir dir;
        auto knobs = Write(dir, "sandbox.json", c.sandbox);
        std::filesystem::path remote;
        if (c.remote) remote = Write(dir, "remote.json", c.remote);
        std::string error;
        EXPECT_FALSE(Sandbox::Scenario::Load(knobs, remote, 1, error)) << c.sandbox;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.sandbox << " gave: " << error;
    }
    // A value nested far deeper than anything is named in the message, not written out
    // (writing it recursed once per level and overflowed the stack).
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    const std::pair<std::string, std::string> deepFiles[] = {
        {R"({"UMP": {"geography": )" + deep + "}}", "{}"},
        {R"({"MAX": {"fillRate": )" + deep + "}}", "{}"},
        {"{}", deep},
        {"{}", R"({"Firebase": )" + deep + "}"},
    };
    for (const auto& [sandbox, remote] : deepFiles) {
        TestSupport::TempDir dir;
        std::string error;
        EXPECT_FALSE(Sandbox::Scenario::Load(Write(dir, "sandbox.json", sandbox), Write(dir, "remote.json", remote), 1, error));
        EXPECT_NE(error.find("nested too deeply to show"), std::string::npos) << error.substr(0, 200);
    }
    std::string error;
    EXPECT_FALSE(Sandbox::Scenario::Load("/nonexistent/sandbox.json", {}, 1, error));
    EXPECT_NE(error.find("/nonexistent/sandbox.json"), std::string::npos) << error;
    EXPECT_TRUE(Sandbox::Scenario::Load({}, {}, 1, error)) << "no files is the default world";
}

TEST(Scenario, StreamSeedsDifferByPartnerAndSeedAndIgnoreKnobs)
{
    Sandbox::Scenario a({}, {}, 5);
    Sandbox::Scenario b({{"UMP", {{"outcome", "hang"}}}}, {}, 5);
    Sandbox::Scenario c({}, {}, 6);
    EXPECT_EQ(a.StreamSeed("UMP"), b.StreamSeed("UMP"));
    EXPECT_NE(a.StreamSeed("UMP"), a.StreamSeed("Firebase"));
    EXPECT_NE(a.StreamSeed("UMP"), c.StreamSeed("UMP"));
}

TEST(Scenario, CurrentScenarioBelongsToTheApplication)
{
    {
        Engine::Application app;
        Sandbox::SetCurrentScenario(Sandbox::Scenario({{"UMP", {{"outcome", "hang"}}}}, {}, 3));
        EXPECT_EQ(Sandbox::CurrentScenario().Text("UMP", "outcome", "form"), "hang");
        EXPECT_EQ(Sandbox::CurrentScenario().seed(), 3u);
    }
    Engine::Application fresh;
    EXPECT_EQ(Sandbox::CurrentScenario().Text("UMP", "outcome", "form"), "form");
}
