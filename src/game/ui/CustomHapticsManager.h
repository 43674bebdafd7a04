#pragma once

#include <vector>

/// The game's haptic moments.
enum class HapticTypes
{
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

/// The game's only way to vibrate. It honours the player's haptics switch and plays each
/// type as an impact or notification of HapticsManager (a light impact plays heavy).
class CustomHapticsManager
{
public:
    static CustomHapticsManager& Instance();

    /// Plays `type` unless the player switched haptics off; `None` plays nothing.
    static void DOHaptics(HapticTypes type);

    /// The haptics played in this process, oldest first.
    static const std::vector<HapticTypes>& Played();

private:
    std::vector<HapticTypes> played_;
};
