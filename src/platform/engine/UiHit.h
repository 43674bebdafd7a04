#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <memory>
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

/// The buttons that are enabled on active objects, from their OnEnable to their OnDisable,
/// so that a hit test looks at those only, never at the rest of the scene (inactive level
/// templates, say) or at hidden panels. Reached through Get().
class ButtonIndex
{
public:
    static ButtonIndex& Get();
    /// Called by Button from its OnEnable and its OnDisable.
    void Enabled(Button& button);
    void Disabled(const Button& button);

private:
    friend struct UiHit;
    struct Keyed
    {
        UiHit::Target target;
        std::uint64_t id;        // the button's: ties on one object go in component order
        std::size_t pathBegin;   // into paths_: scene rank, then the sibling index of each level
        std::size_t pathEnd;
    };
    /// What one object above a button decides for every button below it. Buttons share
    /// their panels and canvases, so each object is looked at once per hit test.
    struct Node
    {
        const GameObject* object;
        Rect rect;              // of the nearest RectTransform at or above it; the screen's if none
        std::size_t pathBegin;  // into paths_, as Keyed's
        std::size_t pathEnd;
        bool hasRect;           // a RectTransform of its own
        bool reachable;         // hangs from a scene through active objects none of which is being destroyed
        bool interactable;      // the groups from here up let buttons be pressed
        bool blocksRaycasts;    // and let taps through
    };
    void Collect(std::vector<UiHit::Target>& out);
    /// Adds `object`'s node to nodes_ (and those above it that are not there yet); its index.
    /// A button's own object is rarely above another button, so it is not looked for first.
    std::size_t Resolve(const GameObject& object);
    /// The node of `parent`, found in nodes_ or added.
    std::size_t NodeAbove(const GameObject& parent);

    struct Entry
    {
        std::shared_ptr<Anchor> anchor; // so that a button gone without its OnDisable is skipped
        Button* button;
    };
    std::vector<Entry> enabled_;
    // Kept between calls so that a hit test allocates nothing.
    std::vector<Keyed> keyed_;
    std::vector<std::uint32_t> paths_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> order_;   // keyed_'s entries in draw order, as last sorted
    std::vector<UiHit::Target> targets_; // ButtonAt's
};

} // namespace Engine
