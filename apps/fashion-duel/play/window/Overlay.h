#pragma once

#include <string>
#include <vector>

namespace FashionDuel::Play {

class Painter;
class TextCache;

/// What the loop measured of the last frames, for the overlay.
struct FrameStats
{
    /// Wall time between frames, and the process's CPU time for one frame (game and drawing).
    double frameMs = 0;
    double cpuMs = 0;
    double drawMs = 0;
};

/// The debug overlay (F1): frame time, time scale, scene and camera, the level's state and
/// the last lines of the partner journal.
class Overlay
{
public:
    bool visible = false;

    /// The overlay's lines for the current application (also for tests and logs).
    static std::vector<std::string> Lines(const FrameStats& stats);
    void Draw(Painter& p, TextCache& text, const FrameStats& stats) const;
};

} // namespace FashionDuel::Play
