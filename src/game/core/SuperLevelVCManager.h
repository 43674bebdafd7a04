#pragma once

#include "platform/engine/Component.h"

/// The controller of the ranking event scene "Event". For now only its process-wide flag.
class SuperLevelVCManager : public Engine::Component
{
public:
    /// True when the event scene was opened by the player's event button. False at launch.
    static bool& manuallyEnterace();
};
