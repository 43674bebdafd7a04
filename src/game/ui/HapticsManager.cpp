/*
 * Turns impacts, notifications, selection ticks and patterns into calls on the Android vibration
 * plug-in, with the plain device vibration as the fallback. A request first asks IsSupported,
 * which sets up the plug-in through State on first use, and then goes to Vibrate or
 * VibratePattern; a false from any of these leads to Plain. IOSHaptics is separate from that path:
 * it limits its parameters to a usable range and passes them to functions that write log lines.
 */
#include "game/ui/HapticsManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/partners/AndroidBridge.h"
#include "platform/partners/Vibration.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>

namespace {

// Kept in the application's context and shared by the calls below. pluginClass stays empty when
// the activity or the class cannot be obtained, and the callers test it before using the bridge.
struct HapticsState
{
    bool initialised = false;
    std::optional<Partners::AndroidClass> pluginClass;
    Partners::AndroidObject activity;
};

HapticsState& State()
{
    auto& state = Engine::Application::Current().Context<HapticsState>();
    if (state.initialised) return state;
    // Set before the attempt, so that a throw below still counts as done; otherwise each later
    // haptic would repeat the bridge calls and the warning.
    state.initialised = true;
    try {
        auto activity = Partners::AndroidClass(std::string(Partners::kPlayerClass)).GetStatic("currentActivity");
        // The type is tested before std::get, which would throw on another alternative. A null
        // activity is refused too, and the exception thrown here ends in the warning below.
        if (!std::holds_alternative<Partners::AndroidObject>(activity) ||
            !std::get<Partners::AndroidObject>(activity))
            throw Partners::AndroidException("no current activity");
        state.activity = std::get<Partners::AndroidObject>(activity);
        state.pluginClass.emplace(std::string(Partners::kVibrationPluginClass));
        state.pluginClass->CallStatic("Init", {state.activity});
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("Haptics Init failed: ") + e.what());
    }
    return state;
}

} // namespace

bool HapticsManager::IsSupported()
{
    auto& state = State();
    if (!state.pluginClass) return false;
    try {
        auto answer = state.pluginClass->CallStatic("IsSupported");
        // An answer that is not a bool counts as no support, so the caller falls back to Plain.
        return std::holds_alternative<bool>(answer) && std::get<bool>(answer);
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("Haptics support check failed: ") + e.what());
        return false;
    }
}

bool HapticsManager::Vibrate(std::int64_t ms)
{
    auto& state = State();
    // True here means that no fallback is asked for. Impact and Selection have already called
    // IsSupported, which is false without a plug-in, so they have used Plain before reaching this
    // point.
    if (!state.pluginClass) return true;
    try {
        state.pluginClass->CallStatic("Vibrate", {ms});
        return true;
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("Haptics Vibrate failed: ") + e.what());
        return false;
    }
}

bool HapticsManager::VibratePattern(const std::vector<std::int64_t>& pattern, int repeat)
{
    auto& state = State();
    if (!state.pluginClass) return true;
    try {
        state.pluginClass->CallStatic("VibratePattern", {pattern, std::int32_t{repeat}});
        return true;
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("Haptics VibratePattern failed: ") + e.what());
        return false;
    }
}

void HapticsManager::Plain()
{
    Engine::Platform::Get().Vibrate();
}

void HapticsManager::Impact(ImpactStyle style)
{
    if (!IsSupported()) return Plain();
    // Styles differ only in how long the single pulse lasts, from 20 ms for Soft to 100 ms for
    // Rigid.
    std::int64_t ms = 0;
    switch (style) {
    case ImpactStyle::Light: ms = 30; break;
    case ImpactStyle::Medium: ms = 50; break;
    case ImpactStyle::Heavy: ms = 80; break;
    case ImpactStyle::Soft: ms = 20; break;
    case ImpactStyle::Rigid: ms = 100; break;
    default: return;
    }
    if (!Vibrate(ms)) Plain();
}

void HapticsManager::Notification(NotificationType type)
{
    if (!IsSupported()) return Plain();
    // Times alternate between waiting and vibrating, starting with a wait of 0 so that the pulse
    // begins at once. Success is 40 ms on, 50 off and 40 on, 130 ms in all; Warning takes 160 ms
    // and Error 250 ms.
    std::vector<std::int64_t> pattern;
    switch (type) {
    case NotificationType::Success: pattern = {0, 40, 50, 40}; break;
    case NotificationType::Warning: pattern = {0, 80, 50, 30}; break;
    case NotificationType::Error: pattern = {0, 100, 50, 100}; break;
    default: return;
    }
    if (!VibratePattern(pattern, -1)) Plain();
}

void HapticsManager::Selection()
{
    if (!IsSupported()) return Plain();
    if (!Vibrate(20)) Plain();
}

void HapticsManager::Custom(const CustomHaptic& config)
{
    // Checked before support, so a bad pattern is refused even where only the plain vibration
    // would have played. Zero is allowed, as in the default {0, 50, 50, 50}, which has no initial
    // wait.
    if (config.pattern.empty() ||
        std::any_of(config.pattern.begin(), config.pattern.end(), [](std::int64_t t) { return t < 0; })) {
        Engine::Debug::LogWarning("Haptic pattern refused: it must be a non-empty list of times of 0 ms or more");
        return;
    }
    // Works on a copy, since the config is const and may be a shared preset. A repeat of 0, which
    // would loop from the first entry, becomes -1 here.
    int repeat = config.repeat;
    if (repeat != -1) {
        // The plug-in has no cancel: a looping pattern would vibrate until the app stops.
        Engine::Debug::LogWarningFormat("Haptic pattern repeat {} ignored: the pattern plays once", repeat);
        repeat = -1;
    }
    if (!IsSupported()) return Plain();
    // The fallback takes no arguments, so the pattern's timing is lost when it is used.
    if (!VibratePattern(config.pattern, repeat)) Plain();
}

void HapticsManager::PlayPreset(const HapticPreset* preset)
{
    if (!preset) {
        Engine::Debug::LogWarning("No HapticPreset assigned!");
        return;
    }
    Custom(*preset);
}

void HapticsManager::_ImpactHaptic(int style) { Engine::Debug::Log("[iOS Haptic] Impact " + std::to_string(style)); }
void HapticsManager::_NotificationHaptic(int type) { Engine::Debug::Log("[iOS Haptic] Notification " + std::to_string(type)); }
void HapticsManager::_SelectionHaptic() { Engine::Debug::Log("[iOS Haptic] Selection"); }

void IOSHaptics::Init() { _InitHaptics(); }

void IOSHaptics::PlayCustom(float intensity, float sharpness, float duration)
{
    // Intensity and sharpness are held to 0..1 and the duration to at least 0.01 s, with no upper
    // limit: 1.5, -0.2 and 0 become 1, 0 and 0.01.
    _PlayCustomHaptic(std::clamp(intensity, 0.0f, 1.0f), std::clamp(sharpness, 0.0f, 1.0f), std::max(duration, 0.01f));
}

void IOSHaptics::PlayWave(float intensity, float sharpness, float frequency, float length)
{
    // Frequency has a floor of 1 and length one of 0.1 s, neither with an upper limit. The
    // HapticConfig defaults of 5 and 1 pass unchanged, while 0.5 and 0 become 1 and 0.1.
    _PlayWaveHaptic(std::clamp(intensity, 0.0f, 1.0f), std::clamp(sharpness, 0.0f, 1.0f), std::max(frequency, 1.0f),
                    std::max(length, 0.1f));
}

void IOSHaptics::_InitHaptics() { Engine::Debug::Log("[iOS Haptics] Init (Editor)"); }

// The values logged are those already limited by PlayCustom, so they can differ from the numbers
// in the preset.
void IOSHaptics::_PlayCustomHaptic(float intensity, float sharpness, float duration)
{
    Engine::Debug::LogFormat("[iOS Haptics] PlayCustom int={} sharp={} dur={}", intensity, sharpness, duration);
}

void IOSHaptics::_PlayWaveHaptic(float intensity, float sharpness, float frequency, float length)
{
    Engine::Debug::LogFormat("[iOS Haptics] PlayWave int={} sharp={} freq={} len={}", intensity, sharpness, frequency, length);
}
