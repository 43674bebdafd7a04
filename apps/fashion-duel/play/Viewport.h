#pragma once

#include "platform/engine/Math.h"

namespace FashionDuel::Play {

/// Where the device screen (1080x1920 by default) sits in the window: scaled to fit,
/// centred, with bars where the window is not 9:16. Window points are in pixels of the
/// drawing surface, y downward.
struct Viewport
{
    float scale = 1;
    Engine::Vec2 offset{};
    Engine::Vec2 screen{1080, 1920};

    static Viewport Fit(Engine::Vec2 window, Engine::Vec2 screen);

    Engine::Vec2 ToWindow(Engine::Vec2 screenPoint) const { return offset + screenPoint * scale; }
    Engine::Vec2 ToScreen(Engine::Vec2 windowPoint) const;
    /// The screen point under the centre of a window pixel (as a mouse event reports it).
    Engine::Vec2 PixelToScreen(int x, int y) const;
    /// Whether a screen point lies on the device screen (not on a bar).
    bool OnScreen(Engine::Vec2 screenPoint) const;
};

} // namespace FashionDuel::Play
