#pragma once

#include "platform/sandbox/SandboxAdKnobs.h"

#include <memory>

namespace Sandbox {

/// Offline spells: now and then the device loses its connection for a while, through the
/// engine's reachability switch (Engine::Platform::internetReachability), so every SDK and
/// the game's connectivity watcher see the same device. Spells start after an exponential
/// wait of mean `offlineSpellInterval` real seconds (drawn from the "Reachability" stream)
/// and last `offlineSpellSeconds`; a switch set by someone else during a spell is left as
/// it is. Journalled as sdk "Reachability": "offlineSpellStarted", "offlineSpellEnded".
class SandboxReachability
{
public:
    /// Main thread, with an Application current; installs its frame work. Does nothing with
    /// `offlineSpellInterval` 0.
    static void Install(const ReachabilityKnobs& knobs);

    struct Core;
};

} // namespace Sandbox
