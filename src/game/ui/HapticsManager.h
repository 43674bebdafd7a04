#pragma once

#include <cstdint>
#include <vector>

/// A raw vibration pattern for `HapticsManager::Custom`.
struct CustomHaptic
{
    /// Milliseconds: wait, vibrate, wait, vibrate, ...
    std::vector<std::int64_t> pattern{0, 50, 50, 50};
    /// Index in `pattern` to repeat from; -1 plays once.
    int repeat = -1;
    /// Kept with the pattern; the plug-in takes none.
    int amplitude = 128;
    /// Kept with the pattern; no playback path uses it (an ImpactStyle, Medium).
    int iosFallback = 1;
};

/// The same record as a designer's config asset, for `HapticsManager::PlayPreset`.
struct HapticPreset : CustomHaptic
{};

/// Vibrations on the device: impacts, notifications, selection ticks and patterns. On
/// Android it drives the native vibration plug-in through the Android bridge and falls
/// back to the plain device vibration where the plug-in reports no support or fails.
/// Initialises on first use; a failed initialisation is not retried.
class HapticsManager
{
public:
    enum class ImpactStyle
    {
        Light = 0,
        Medium = 1,
        Heavy = 2,
        Soft = 3,
        Rigid = 4,
    };
    enum class NotificationType
    {
        Success = 0,
        Warning = 1,
        Error = 2,
    };

    static void Impact(ImpactStyle style);
    static void Notification(NotificationType type);
    static void Selection();
    /// Plays the pattern once. One that repeats is played once with a warning (the plug-in
    /// has no cancel, so it would never stop); an empty one or one with a negative time is
    /// refused with a warning.
    static void Custom(const CustomHaptic& config);
    /// As Custom; a warning and nothing else when `preset` is absent.
    static void PlayPreset(const HapticPreset* preset);

private:
    static bool IsSupported();
    /// False when the plug-in threw (after a warning), so the caller can fall back.
    static bool Vibrate(std::int64_t ms);
    static bool VibratePattern(const std::vector<std::int64_t>& pattern, int repeat);
    static void Plain();

    static void _ImpactHaptic(int style);
    static void _NotificationHaptic(int type);
    static void _SelectionHaptic();
};

/// The iOS haptic engine; in the Android product these only write log lines.
class IOSHaptics
{
public:
    static void Init();
    static void PlayCustom(float intensity, float sharpness, float duration);
    static void PlayWave(float intensity, float sharpness, float frequency, float length);

private:
    static void _InitHaptics();
    static void _PlayCustomHaptic(float intensity, float sharpness, float duration);
    static void _PlayWaveHaptic(float intensity, float sharpness, float frequency, float length);
};
