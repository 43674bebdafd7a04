#pragma once

#include "platform/engine/ComponentList.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Button;
class GameObject;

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
    /// top-most target containing a point is the last one in `out` that does.
    static void Targets(std::vector<Target>& out);
};

/// The buttons that have woken, so that a hit test looks at buttons only, never at the
/// rest of the scene (inactive level templates, say). Reached through Get().
class ButtonIndex
{
public:
    static ButtonIndex& Get();
    void Register(Button& button);

private:
    friend struct UiHit;
    struct Keyed
    {
        UiHit::Target target;
        std::uint64_t id;        // the button's: ties on one object go in component order
        std::size_t pathBegin;   // into paths_: scene rank, then the sibling index of each level
        std::size_t pathEnd;
    };
    void Collect(std::vector<UiHit::Target>& out);

    ComponentList<Button> buttons_;
    // Kept between calls so that a hit test allocates nothing.
    std::vector<Keyed> keyed_;
    std::vector<std::uint32_t> paths_;
    std::vector<const GameObject*> chain_;
    std::vector<UiHit::Target> targets_; // ButtonAt's
};

} // namespace Engine
