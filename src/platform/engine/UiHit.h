#pragma once

#include "platform/engine/Math.h"

#include <vector>

namespace Engine {

class Button;

/// What a tap at a screen point lands on, as the window and the bots see the UI.
/// Draw order decides: a child draws over its parent, a later sibling over an earlier
/// one, a later-loaded scene over an earlier one, and objects kept across scene loads
/// over every scene.
struct UiHit
{
    /// A button that taps can reach, with its screen rect.
    struct Target
    {
        Button* button;
        Rect rect;
    };

    /// The top-most active, interactable button whose screen rect contains `point` and
    /// that taps can reach (see CanvasGroup); null when there is none.
    static Button* ButtonAt(Vec2 point);
    /// Presses the button under `point`; the button pressed, or null.
    static Button* Tap(Vec2 point);
    /// Replaces `out` with every button ButtonAt could return, bottom-most first: the
    /// top-most target containing a point is the last one in `out` that does. Only active
    /// objects are visited.
    static void Targets(std::vector<Target>& out);
};

} // namespace Engine
