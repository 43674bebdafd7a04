#pragma once

#include "SimCommand.h"
#include "play/WindowOptions.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace FashionDuel {

/// The options of `fashion-duel play`: those of `sim`, and how the window is driven.
struct PlayOptions
{
    SimOptions sim;
    /// Whether --levels was given. Without it a person plays until the window closes; a
    /// bot plays as many levels as `sim` would.
    bool levelsGiven = false;
    /// A bot of `sim` plays, in virtual time; empty: a person plays, in wall-clock time.
    std::string autoplay;
    /// Where the pictures of the key moments go; empty: none.
    std::filesystem::path screenshots;
    /// Draw frames as fast as the machine can instead of 60 a second (for a bot).
    bool fast = false;
    /// Print the frame count, clicks and CPU time per frame to stderr at the end.
    bool stats = false;
    /// The window's size in window pixels; none: the tallest 9:16 window the screen has room for.
    std::optional<Play::WindowSize> size;
};

/// Whether this build has the window (SDL2 was found when it was configured): linked in, or
/// its module next to the executable, which `RunPlay` then loads.
bool HasWindow();

/// Opens the window and runs the game in it until it is closed, the game quits or the
/// levels (or frames) are done; per-level lines and the summary go to `out` as with `sim`.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace FashionDuel
