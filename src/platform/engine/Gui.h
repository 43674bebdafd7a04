#pragma once

#include "platform/engine/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A debug button drawn this frame, for the window.
struct GuiButton
{
    Rect rect;
    std::string label;
    Color color;
    bool pressed = false;
};

/// The immediate-mode debug interface, used from a component's OnGUI.
struct Gui
{
    /// Draws a button; true when one of this frame's taps lies inside `screenRect`. A tap
    /// presses only the first button drawn under it.
    static bool Button(Rect screenRect, std::string_view label);
    /// The tint of the buttons drawn from now on; it stays until changed.
    static Color& color();
    /// The buttons drawn in the last frame, in drawing order; cleared as the next begins.
    static const std::vector<GuiButton>& drawnButtons();
};

} // namespace Engine
