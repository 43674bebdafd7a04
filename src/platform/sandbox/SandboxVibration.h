#pragma once

#include "platform/sandbox/SandboxAndroidBridge.h"

namespace Sandbox {

/// Knobs of the simulated vibration plug-in.
struct VibrationOptions
{
    /// What "IsSupported" answers.
    bool supported = true;
    /// "Init" throws, as on a device whose vibrator service is missing.
    bool initFails = false;
};

/// Defines the vibration plug-in's class (Partners::kVibrationPluginClass) on `bridge`.
/// Every call goes to the partner journal as sdk "Android": "Init", "IsSupported" (with
/// the answer as "supported"), "Vibrate" ("ms") and "VibratePattern" ("pattern",
/// "repeat"); a call the platform would refuse throws AndroidException and is journaled
/// with its "error".
void DefineVibrationPlugin(SandboxAndroidBridge& bridge, VibrationOptions options = {});

} // namespace Sandbox
