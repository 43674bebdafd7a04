/*
 * Checks vibration from the game's haptic types down to the Android plug-in, and the separate
 * preset manager that reads its settings from JSON. Device installs a sandbox plug-in whose calls
 * land in the application's journal, and Played turns that journal into short strings to compare.
 * Vibrations made without the plug-in are counted by Engine::Platform, so the two counts together
 * tell which route a haptic took. The tests build an Application before installing a device or
 * creating a manager, and table tests build a fresh one per case so that journals, logs and
 * counters start empty.
 */
#include "game/core/GameConstants.h"
#include "game/ui/CustomHapticsManager.h"
#include "game/ui/HapticManager.h"
#include "game/ui/HapticsManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/partners/Vibration.h"
#include "platform/sandbox/SandboxVibration.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

/// A device with the sandbox vibration plug-in; its journal lines are the vibrations played.
std::shared_ptr<Sandbox::SandboxAndroidBridge> Device(Sandbox::VibrationOptions options = {})
{
    // The bridge is returned as well as installed, so a test can redefine plug-in methods on it
    // afterwards.
    auto bridge = std::make_shared<Sandbox::SandboxAndroidBridge>();
    Sandbox::DefineVibrationPlugin(*bridge, options);
    Partners::Install<Partners::IAndroidBridge>(bridge);
    return bridge;
}

/// What the plug-in was asked to play, in order: "ms 50", "pattern 0,40,50,40 repeat -1".
std::vector<std::string> Played(Engine::Application& app)
{
    std::vector<std::string> out;
    for (const auto& e : app.Journal().Entries("Android")) {
        const auto& args = e["args"];
        // A call journalled with an error did not vibrate, so it is not counted as played; tests
        // that care about attempts read the journal's calls directly.
        if (args.contains("error")) continue;
        if (e["call"] == "Vibrate") out.push_back("ms " + args["ms"].dump());
        if (e["call"] == "VibratePattern") {
            std::string p;
            // The comma goes in front of each number but the first, which gives "0,40,50,40"
            // without a trailing one.
            for (const auto& t : args["pattern"]) p += (p.empty() ? "" : ",") + t.dump();
            out.push_back("pattern " + p + " repeat " + args["repeat"].dump());
        }
    }
    return out;
}

} // namespace

TEST(Haptics, EachGameTypePlaysItsVibration)
{
    // The first six types are single vibrations given in milliseconds; success, warning and
    // failure are patterns, sent with repeat -1 so that they end by themselves.
    const std::pair<HapticTypes, const char*> cases[] = {
        {HapticTypes::Selection, "ms 50"},
        {HapticTypes::MediumImpact, "ms 50"},
        {HapticTypes::SoftImpact, "ms 50"},
        {HapticTypes::LightImpact, "ms 80"}, // a light impact plays heavy
        {HapticTypes::HeavyImpact, "ms 80"},
        {HapticTypes::RigidImpact, "ms 100"},
        {HapticTypes::Success, "pattern 0,40,50,40 repeat -1"},
        {HapticTypes::Warning, "pattern 0,80,50,30 repeat -1"},
        {HapticTypes::Failure, "pattern 0,100,50,100 repeat -1"},
    };
    for (const auto& [type, expected] : cases) {
        Engine::Application app;
        Device();
        CustomHapticsManager::DOHaptics(type);
        EXPECT_EQ(Played(app), std::vector<std::string>{expected}) << static_cast<int>(type);
        // Zero plain vibrations shows that the plug-in played the haptic and that the fallback did
        // not vibrate on top of it.
        EXPECT_EQ(Engine::Platform::Get().vibrations(), 0);
        // One Init is expected in each case's new journal, so the plug-in's initialised state must
        // not carry over from the Application before.
        EXPECT_EQ(app.Journal().Calls("Android", "Init").size(), 1u);
    }
}

TEST(Haptics, NoneAndTheSwitchOffPlayNothing)
{
    Engine::Application app;
    Device();
    // Tried before the switch goes off, so the silence comes from the type itself and not from the
    // setting.
    CustomHapticsManager::DOHaptics(HapticTypes::None);
    GameConstants::Instance().isHypticsOn = false;
    // Casting raw numbers covers the types without naming them; a type numbered above 9 would need
    // a higher bound.
    for (int t = 0; t <= 9; ++t)
        CustomHapticsManager::DOHaptics(static_cast<HapticTypes>(t));
    EXPECT_TRUE(Played(app).empty());
    EXPECT_EQ(Engine::Platform::Get().vibrations(), 0);
}

TEST(Haptics, WithoutThePlugInEveryHapticIsOnePlainVibration)
{
    struct Case
    {
        const char* what;
        // A function and not a ready device, because it has to run after the Application of its
        // own turn has been built.
        std::function<void()> install;
    };
    const Case cases[] = {
        {"unsupported device", [] { Device({.supported = false}); }},
        {"plug-in Init throws", [] { Device({.initFails = true}); }},
        {"no Android bridge", [] {}},
    };
    for (const auto& c : cases) {
        Engine::Application app;
        c.install();
        const HapticTypes types[] = {HapticTypes::Selection, HapticTypes::HeavyImpact, HapticTypes::RigidImpact,
                                     HapticTypes::Success, HapticTypes::Failure};
        for (auto type : types)
            CustomHapticsManager::DOHaptics(type);
        HapticsManager::Selection();
        HapticsManager::Custom({});
        // Five types, one Selection and one Custom make seven calls, and each must give exactly
        // one plain vibration. Success and Failure, which are patterns on the plug-in, also shrink
        // to one.
        EXPECT_EQ(Engine::Platform::Get().vibrations(), 7) << c.what;
        EXPECT_TRUE(Played(app).empty()) << c.what;
    }
}

TEST(Haptics, InitFailureIsOneWarningAndNotRetried)
{
    Engine::Application app;
    Device({.initFails = true});
    HapticsManager::Selection();
    HapticsManager::Selection();
    // Two haptics but one warning and one Init call: the failed result is remembered, so later
    // haptics go to the fallback without trying again or filling the log.
    EXPECT_EQ(app.Logger().Count("Haptics Init failed: "), 1u);
    EXPECT_EQ(app.Journal().Calls("Android", "Init").size(), 1u);
}

TEST(Haptics, PatternsPlayOnceAndBadOnesNeverReachThePlugIn)
{
    // `plain` is the expected number of fallback vibrations, and a null `warning` means that the
    // log is not checked for that row.
    struct Case
    {
        CustomHaptic haptic;
        std::vector<std::string> played;
        int plain;
        const char* warning;
    };
    // The first row and the fifth differ: a default CustomHaptic brings its own pattern
    // 0,50,50,50, while an explicitly empty pattern is refused. A refused pattern is silent, so
    // `plain` stays 0 there too; the fallback is for a plug-in that cannot play, not for bad
    // input.
    const Case cases[] = {
        {{}, {"pattern 0,50,50,50 repeat -1"}, 0, nullptr},
        // Looping would vibrate until the app stops: played once instead.
        {{.pattern = {0, 30, 20, 30}, .repeat = 0}, {"pattern 0,30,20,30 repeat -1"}, 0, "repeat 0 ignored"},
        {{.pattern = {10, 30}, .repeat = 2}, {"pattern 10,30 repeat -1"}, 0, "repeat 2 ignored"},
        {{.pattern = {10, 30}, .repeat = -5}, {"pattern 10,30 repeat -1"}, 0, "repeat -5 ignored"},
        {{.pattern = {}}, {}, 0, "Haptic pattern refused"},
        {{.pattern = {0, -40}}, {}, 0, "Haptic pattern refused"},
    };
    for (const auto& c : cases) {
        Engine::Application app;
        Device();
        HapticsManager::Custom(c.haptic);
        EXPECT_EQ(Played(app), c.played) << testing::PrintToString(c.haptic.pattern);
        EXPECT_EQ(Engine::Platform::Get().vibrations(), c.plain);
        if (c.warning) {
            EXPECT_TRUE(app.Logger().Contains(c.warning)) << c.warning;
        }
        // Played leaves out calls that ended in an error, but this count does not. Equal sizes
        // therefore show that a refused pattern was stopped before the plug-in and not rejected by
        // it.
        EXPECT_TRUE(app.Journal().Calls("Android", "VibratePattern").size() == c.played.size())
            << "nothing the plug-in refused was sent";
    }
}

TEST(Haptics, APlugInThatThrowsFallsBackToThePlainVibration)
{
    Engine::Application app;
    auto bridge = Device();
    const std::string plugin(Partners::kVibrationPluginClass);
    // Replaces both play methods after Device has defined them and leaves Init alone, so
    // initialisation succeeds and the failure comes at the moment of playing.
    for (const char* method : {"Vibrate", "VibratePattern"})
        bridge->DefineStatic(plugin, method, [](Sandbox::SandboxAndroidBridge::Args) -> Partners::AndroidValue {
            throw Partners::AndroidException("vibrator busy");
        });
    CustomHapticsManager::DOHaptics(HapticTypes::HeavyImpact);
    CustomHapticsManager::DOHaptics(HapticTypes::Success);
    // A null preset is logged and plays nothing, which is why two vibrations are expected below
    // after three calls.
    HapticsManager::PlayPreset(nullptr);
    EXPECT_EQ(Engine::Platform::Get().vibrations(), 2);
    // Unlike a failed Init, a failed play is logged each time, and the plug-in is tried again for
    // the next haptic.
    EXPECT_EQ(app.Logger().Count("vibrator busy"), 2u);
    EXPECT_TRUE(app.Logger().Contains("No HapticPreset assigned!"));
}

TEST(HapticPresets, ReadsTheDocumentAndSkipsWhatDoesNotRead)
{
    Engine::Application app;
    // Seven entries leave two presets. Positions count from 0 over the whole array, skipped
    // entries included, so null is configs[1] and the textual intensity is configs[3]. Entries 2
    // and 4 have no usable name and drop out silently. Entry 5 replaces entry 0 as a whole, so
    // "tap" ends with the default intensity 1 and not 0.2.
    const auto presets = HapticManager::ReadConfigs("p.json", R"({"configs": [
        {"name": "tap", "type": "custom", "intensity": 0.2},
        null,
        {"name": "", "type": "wave"},
        {"name": "bad", "intensity": "loud"},
        {"type": "wave"},
        {"name": "tap", "type": "wave", "frequency": 9},
        {"name": "plain"}
    ]})");
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets.at("tap").type, "wave") << "the later entry of a name wins";
    EXPECT_FLOAT_EQ(presets.at("tap").frequency, 9);
    EXPECT_FLOAT_EQ(presets.at("tap").intensity, 1) << "nothing of the earlier one is kept";
    // Comparing with a default-built config keeps the test right if the defaults are changed.
    const HapticConfig defaults;
    EXPECT_FLOAT_EQ(presets.at("plain").sharpness, defaults.sharpness);
    EXPECT_FLOAT_EQ(presets.at("plain").duration, defaults.duration);
    EXPECT_TRUE(app.Logger().Contains("p.json: configs[1]: expected an object"));
    EXPECT_TRUE(app.Logger().Contains("p.json: configs[3].intensity:"));
    EXPECT_EQ(app.Logger().Count("preset skipped"), 2u) << "an empty name is left out without a warning";
}

TEST(HapticPresets, ABrokenDocumentGivesNoPresetsAndSaysWhere)
{
    // Each text is paired with the start of the warning it must cause, down to the position and
    // field at fault. 1e300 is valid JSON but far beyond a float's largest value, about 3.4e38, so
    // it is refused like a wrong type. A document without "configs" is acceptable and simply
    // empty, hence the null.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"configs\": [", "p.json: not JSON"},
        {"[1, 2]", "p.json: expected an object"},
        {"{\"configs\": {\"name\": \"tap\"}}", "p.json: configs: expected an array"},
        {"{\"configs\": [null]}", "p.json: configs[0]: expected an object"},
        {"{\"configs\": [{\"name\": \"x\", \"length\": true}]}", "p.json: configs[0].length:"},
        {"{\"configs\": [{\"name\": \"x\", \"duration\": 1e300}]}", "p.json: configs[0].duration:"},
        {"{}", nullptr},
    };
    for (const auto& [text, warning] : cases) {
        Engine::Application app;
        EXPECT_TRUE(HapticManager::ReadConfigs("p.json", text).empty()) << text;
        if (warning) {
            EXPECT_TRUE(app.Logger().Contains(warning)) << text;
        } else {
            EXPECT_EQ(app.Logger().Count(""), 0u) << text;
        }
    }
}

TEST(HapticPresets, TheManagerLoadsItsAssetAndPlaysByType)
{
    Engine::Application app; // the shipped pack
    auto& object = Engine::CreateGameObject("Haptics");
    // The manager loads its file when it becomes active. Switching the object off first leaves
    // time to set jsonFile; added to an active object, the manager would start without a file
    // name.
    object.SetActive(false);
    auto& manager = object.AddComponent<HapticManager>();
    manager.jsonFile = "Haptics/HapticPresets";
    object.SetActive(true);
    EXPECT_TRUE(app.Logger().Contains("[iOS Haptics] Init (Editor)"));
    ASSERT_FALSE(manager.hapticPresets.empty());
    EXPECT_EQ(app.Logger().Count("preset skipped"), 0u);

    // Values out of range are pulled to the nearest usable one when played: intensity 3 becomes 1,
    // sharpness -1 becomes 0 and duration 0 becomes 0.01. For the wave, frequency 0 becomes 1 and
    // length 0 becomes 0.1, while intensity 1 and sharpness 0.5 are the defaults.
    manager.hapticPresets["loud"] = {.name = "loud", .type = "custom", .intensity = 3, .sharpness = -1, .duration = 0};
    manager.hapticPresets["swell"] = {.name = "swell", .type = "wave", .frequency = 0, .length = 0};
    manager.hapticPresets["odd"] = {.name = "odd", .type = "buzz"};
    manager.Play("loud");
    manager.Play("swell");
    manager.Play("odd");
    manager.Play("missing");
    EXPECT_TRUE(app.Logger().Contains("[iOS Haptics] PlayCustom int=1 sharp=0 dur=0.01"));
    EXPECT_TRUE(app.Logger().Contains("[iOS Haptics] PlayWave int=1 sharp=0.5 freq=1 len=0.1"));
    // Four Play calls leave two play lines: "odd" has a type that is neither custom nor wave, and
    // "missing" is not in the map.
    EXPECT_EQ(app.Logger().Count("[iOS Haptics] Play"), 2u) << "an unknown type plays nothing";
    EXPECT_TRUE(app.Logger().Contains("Haptic preset not found: missing"));
}

TEST(HapticPresets, AMissingOrBrokenAssetLeavesTheManagerEmpty)
{
    TestSupport::TempDir pack;
    std::filesystem::create_directories(pack / "Haptics");
    // The document is valid JSON, but its one preset has a number for a name and is dropped, so
    // the map ends up as empty as with no file.
    std::ofstream(pack / "Haptics" / "Broken.json") << "{\"configs\": [{\"name\": 3}]}";
    // An unusable preset, an absent file and a path that climbs out of the content root must all
    // end the same way: no presets, and a Play that only logs.
    for (const char* name : {"Haptics/Broken", "Haptics/Missing", "../outside"}) {
        Engine::Application app;
        // The root has to point at the temporary pack before the object is activated, because that
        // is when the file is read.
        app.Content().SetRoot(pack.Path());
        auto& object = Engine::CreateGameObject("Haptics");
        object.SetActive(false);
        auto& manager = object.AddComponent<HapticManager>();
        manager.jsonFile = name;
        object.SetActive(true);
        EXPECT_TRUE(manager.hapticPresets.empty()) << name;
        manager.Play("tap");
        EXPECT_TRUE(app.Logger().Contains("Haptic preset not found: tap")) << name;
    }
    Engine::Application app;
    app.Content().SetRoot(pack.Path());
    // Here the object stays active and no jsonFile is given, so the manager reports the missing
    // name as soon as it is added.
    auto& object = Engine::CreateGameObject("Haptics");
    object.AddComponent<HapticManager>();
    EXPECT_TRUE(app.Logger().Contains("No haptics JSON found !"));
}
