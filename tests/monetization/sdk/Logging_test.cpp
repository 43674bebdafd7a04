#include "SdkTestSupport.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/Tag.h"
#include "platform/engine/Platform.h"
#include "support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Monetization::Runtime::Logger::Message;
using Monetization::Runtime::Logger::Tag;
using Level = Sandbox::SandboxAndroidBridge::Level;

TEST(Logging, TagsPrintTheirNames)
{
    const std::vector<std::string> names = {
        "SDK",           "Admob",       "Applovin",    "UMP",        "Firebase", "Adjust", "Appmetrica",
        "GameAnalytics", "CustomEvent", "InAppReview", "Dispatcher", "AppCycle", "ATT"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(fmt::format("{}", static_cast<Tag>(i)), names[i]) << "declaration order, member " << i;
    }
}

TEST(Logging, OnAndroidEveryLevelReachesTheNativeLoggerAsTagThenMessage)
{
    SdkTest::SdkApp sdk;
    Message::Log(Tag::Applovin, "MAX initialised");
    Message::LogWarning(Tag::UMP, "form not available");
    Message::LogError(Tag::Firebase, "fetch failed");
    Message::LogException(Tag::Adjust, std::invalid_argument("bad token"));

    const auto log = sdk.android->DeviceLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].text, "[Applovin] MAX initialised");
    EXPECT_EQ(log[0].level, Level::Info);
    EXPECT_EQ(log[1].text, "[UMP] form not available");
    EXPECT_EQ(log[1].level, Level::Warning);
    EXPECT_EQ(log[2].text, "[Firebase] fetch failed");
    EXPECT_EQ(log[2].level, Level::Error);
    EXPECT_EQ(log[3].text, "[Adjust] Exception > Message : bad token, StackTrace : ");
    EXPECT_EQ(log[3].level, Level::Error);

    const auto calls = sdk.app.Journal().Entries("Android");
    ASSERT_EQ(calls.size(), 4u);
    const char* methods[] = {"logMessage", "logWarning", "logError", "logError"};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i]["call"], methods[i]);
        EXPECT_EQ(calls[i]["args"]["class"], "com.vorn.utils.Logger");
        EXPECT_EQ(calls[i]["args"]["message"], log[i].text);
    }
    EXPECT_TRUE(sdk.app.Logger().Lines().empty()) << "Android lines do not go to the engine console";
}

TEST(Logging, WithoutAnAndroidBridgeLinesGoNowhereAndNothingFails)
{
    Engine::Application app;
    Message::Log(Tag::SDK, "no bridge");
    Message::LogException(Tag::SDK, std::runtime_error("still fine"));
    EXPECT_TRUE(app.Journal().Entries().empty());
}

TEST(Logging, AFailingNativeLoggerFallsBackToTheConsole)
{
    // A bridge whose Logger class is missing, as on a build without the SDK's Android library.
    struct MissingLogger : Partners::NullAndroidBridge
    {
        Partners::AndroidValue CallStatic(std::string_view className, std::string_view method,
                                          std::span<const Partners::AndroidValue>) override
        {
            throw Partners::AndroidException(fmt::format("ClassNotFound {}.{}", className, method));
        }
    };
    Engine::Application app;
    Partners::Install<Partners::IAndroidBridge>(std::make_shared<MissingLogger>());
    Message::Log(Tag::Admob, "loaded");
    EXPECT_TRUE(app.Logger().Contains("[Admob] loaded"));
    EXPECT_TRUE(app.Logger().Contains("ClassNotFound com.vorn.utils.Logger.logMessage"));
}

// The logger writes each line into a string the thread keeps: a line logged while the
// bridge handles another (a bridge that logs what it does, say) must not overwrite it.
TEST(Logging, ALineLoggedWhileTheBridgeHandlesAnotherLeavesThatOneWhole)
{
    struct LoggingBridge : Partners::NullAndroidBridge
    {
        std::vector<std::string> received;
        Partners::AndroidValue CallStatic(std::string_view, std::string_view,
                                          std::span<const Partners::AndroidValue> args) override
        {
            if (received.size() < 2) {
                received.emplace_back("?");
                const std::size_t mine = received.size() - 1;
                Message::Log(Tag::Dispatcher, fmt::format("inside call {}", mine));
                received[mine] = std::get<std::string>(args[0]); // read after the nested line
            } else {
                received.push_back(std::get<std::string>(args[0]));
            }
            return {};
        }
    };
    Engine::Application app;
    auto bridge = std::make_shared<LoggingBridge>();
    Partners::Install<Partners::IAndroidBridge>(bridge);
    Message::Log(Tag::SDK, "a line long enough to need its own storage");
    Message::LogError(Tag::UMP, "short");
    EXPECT_EQ(bridge->received, (std::vector<std::string>{"[SDK] a line long enough to need its own storage",
                                                          "[Dispatcher] inside call 0", "[Dispatcher] inside call 1",
                                                          "[UMP] short"}));
}

TEST(Logging, TheSandboxDeviceLogGoesToAFileAtItsLevel)
{
    TestSupport::TempDir dir;
    Engine::Application app;
    Partners::Install<Partners::IAndroidBridge>(
        std::make_shared<Sandbox::SandboxAndroidBridge>(Sandbox::SandboxAndroidBridge::Options{dir.Path()}));
    Message::Log(Tag::SDK, "one");
    Message::LogError(Tag::UMP, "two");

    std::ifstream file(dir / "device.log");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "I/Logger: [SDK] one\nE/Logger: [UMP] two\n");
}

TEST(Logging, OnIOSAndInTheEditorLinesGoToTheConsoleInTheirFormatAndLevel)
{
    struct Row
    {
        Engine::RuntimePlatform platform;
        const char* prefix;
    };
    for (Row row : {Row{Engine::RuntimePlatform::IPhonePlayer, "[Monetization] "},
                    Row{Engine::RuntimePlatform::WindowsEditor, ""}}) {
        SdkTest::SdkApp sdk;
        Engine::Platform::Get().platform = row.platform;
        Message::Log(Tag::SDK, "a");
        Message::LogWarning(Tag::AppCycle, "b");
        Message::LogError(Tag::UMP, "c");
        Message::LogException(Tag::Dispatcher, std::runtime_error("d"));

        const std::string p = row.prefix;
        const std::vector<Engine::LogLine> expected = {
            {Engine::LogLevel::Info, p + "[SDK] a"},
            {Engine::LogLevel::Warning, p + "[AppCycle] b"},
            {Engine::LogLevel::Error, p + "[UMP] c"},
            {Engine::LogLevel::Error, p + "[Dispatcher] Exception > Message : d, StackTrace : "},
        };
        const auto lines = sdk.app.Logger().Lines();
        ASSERT_EQ(lines.size(), expected.size()) << p;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, expected[i].level) << lines[i].text;
            EXPECT_EQ(lines[i].text, expected[i].text);
        }
        EXPECT_TRUE(sdk.android->DeviceLog().empty());
    }
}

TEST(Logging, TheLoggerIsPickedOnceForTheProcess)
{
    SdkTest::SdkApp sdk;
    Message::Log(Tag::SDK, "first");
    Engine::Platform::Get().platform = Engine::RuntimePlatform::IPhonePlayer;
    Message::Log(Tag::SDK, "second");
    EXPECT_EQ(sdk.NativeLog(), (std::vector<std::string>{"[SDK] first", "[SDK] second"}));
}

TEST(Logging, TheSandboxDeviceLogKeepsOnePreviousFileAndStaysBelowItsBoundAcrossLaunches)
{
    using Bridge = Sandbox::SandboxAndroidBridge;
    TestSupport::TempDir dir;
    Engine::Application app;
    const std::string line(200, 'x');
    std::string last;
    std::vector<std::string> all; // every line written, as the file has it
    for (int launch = 0; launch < 2; ++launch) {
        // Each launch appends to the log the one before left; two launches write five bounds' worth.
        Bridge bridge(Bridge::Options{dir.Path()});
        for (std::uintmax_t written = 0; written < 5 * Bridge::kLogRotateBytes / 2; written += line.size()) {
            last = line + std::to_string(written) + "/" + std::to_string(launch);
            bridge.WriteDeviceLog(Level::Info, last);
            all.push_back("I/Logger: " + last);
        }
    }
    EXPECT_LE(std::filesystem::file_size(dir / Bridge::kLogFileName), Bridge::kLogRotateBytes);
    EXPECT_LE(std::filesystem::file_size(dir / Bridge::kPreviousLogFileName), Bridge::kLogRotateBytes);
    EXPECT_GT(std::filesystem::file_size(dir / Bridge::kPreviousLogFileName), Bridge::kLogRotateBytes - 2 * line.size());
    auto lines = [&](std::string_view name) {
        std::ifstream file(dir / name);
        std::vector<std::string> out;
        for (std::string text; std::getline(file, text);) out.push_back(text);
        return out;
    };
    // Both files together are the newest lines, in order: the current file holds nothing
    // from before the file before.
    auto kept = lines(Bridge::kPreviousLogFileName);
    const auto current = lines(Bridge::kLogFileName);
    kept.insert(kept.end(), current.begin(), current.end());
    ASSERT_FALSE(current.empty());
    ASSERT_LE(kept.size(), all.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.end() - static_cast<std::ptrdiff_t>(kept.size())));
    EXPECT_EQ(current.back(), "I/Logger: " + last) << "the newest line is in the current file";
}
