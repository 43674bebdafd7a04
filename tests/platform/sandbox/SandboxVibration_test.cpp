/*
 * Calls a vibration plugin defined on a sandbox Android bridge, by method name and with typed
 * values. Each device brings its own application and bridge, and Init has to succeed before the
 * other methods answer. Refusals come back as AndroidException, and a refused pattern is still
 * journalled under "Android".
 */
#include "platform/engine/Application.h"
#include "platform/partners/Vibration.h"
#include "platform/sandbox/SandboxVibration.h"

#include <gtest/gtest.h>

using Partners::AndroidValue;

namespace {

struct VibrationDevice
{
    // Declared before the bridge, so it is built first and destroyed last.
    Engine::Application app;
    Sandbox::SandboxAndroidBridge bridge;
    std::string plugin{Partners::kVibrationPluginClass};

    explicit VibrationDevice(Sandbox::VibrationOptions options = {}) { Sandbox::DefineVibrationPlugin(bridge, options); }

    AndroidValue Call(std::string_view method, std::vector<AndroidValue> args = {})
    {
        return bridge.CallStatic(plugin, method, args);
    }
    void Init() { Call("Init", {bridge.GetStatic(Partners::kPlayerClass, "currentActivity")}); }
};

} // namespace

TEST(SandboxVibration, RefusesWhatTheDeviceVibratorWouldAndJournalsIt)
{
    // In order: an empty pattern, a negative duration, a repeat index just past a two-entry
    // pattern, and one below -1, which means no repeat.
    const std::pair<std::vector<std::int64_t>, std::int32_t> refused[] = {
        {{}, -1}, {{0, -5}, -1}, {{0, 50}, 2}, {{0, 50}, -2},
    };
    for (const auto& [pattern, repeat] : refused) {
        // A new device for each row keeps the journal at exactly one call.
        VibrationDevice device;
        device.Init();
        EXPECT_THROW(device.Call("VibratePattern", {pattern, repeat}), Partners::AndroidException)
            << testing::PrintToString(pattern) << " repeat " << repeat;
        const auto calls = device.app.Journal().Calls("Android", "VibratePattern");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0]["args"].contains("error"));
    }

    VibrationDevice device;
    device.Init();
    // Index 1 is the last entry of this pattern, the highest repeat allowed.
    device.Call("VibratePattern", {std::vector<std::int64_t>{0, 50}, std::int32_t{1}});
    device.Call("Vibrate", {std::int64_t{80}});
    EXPECT_THROW(device.Call("Vibrate", {std::int64_t{0}}), Partners::AndroidException);
    EXPECT_THROW(device.Call("Vibrate", {std::int32_t{80}}), Partners::AndroidException) << "a long, not an int";
    // Entry 0 is the accepted call, made before the two refused ones.
    EXPECT_EQ(device.app.Journal().Calls("Android", "Vibrate")[0]["args"]["ms"], 80);
}

TEST(SandboxVibration, AnswersItsSupportKnobOnlyAfterInit)
{
    for (bool supported : {true, false}) {
        VibrationDevice device({.supported = supported});
        EXPECT_THROW(device.Call("IsSupported"), Partners::AndroidException);
        device.Init();
        EXPECT_EQ(std::get<bool>(device.Call("IsSupported")), supported);
        EXPECT_EQ(device.app.Journal().Calls("Android", "IsSupported").back()["args"]["supported"], supported);
    }
    VibrationDevice broken({.initFails = true});
    EXPECT_THROW(broken.Init(), Partners::AndroidException);
    // 50 ms would be a valid length; it throws because Init failed.
    EXPECT_THROW(broken.Call("Vibrate", {std::int64_t{50}}), Partners::AndroidException);
}
