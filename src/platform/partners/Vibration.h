#pragma once

#include <string_view>

namespace Partners {

/// The native vibration plug-in, reached through the Android bridge (IAndroidBridge) by
/// its class's static methods:
/// - "Init" (the current activity): once, before any other call;
/// - "IsSupported" () -> bool: the device can play timed vibrations;
/// - "Vibrate" (long milliseconds);
/// - "VibratePattern" (long[] pattern, int repeat): wait, vibrate, wait, ... in
///   milliseconds; `repeat` is the index to loop from, -1 to play once. An empty pattern,
///   a negative time or a repeat index outside -1 to length - 1 throws, as the platform's
///   vibrator does; a looping pattern runs until the app stops, there is no cancel here.
/// Every failure is an AndroidException.
inline constexpr std::string_view kVibrationPluginClass = "org.fashionduel.haptics.VibrationPlugin";

} // namespace Partners
