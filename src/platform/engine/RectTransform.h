#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Engine {

/// Where a UI element sits inside its parent's rectangle. Every coordinate runs with y
/// downward from the top-left corner, anchors included: anchor (0, 0) is the parent's
/// top-left corner and (1, 1) its bottom-right; a positive anchoredPosition.y moves down.
class RectTransform : public Component
{
public:
    /// The corners of the anchor box, as fractions of the parent's rectangle.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of this rectangle that anchoredPosition places, as fractions of its size.
    Vec2 pivot{0.5f, 0.5f};
    /// The pivot's offset from the anchor box's reference point.
    Vec2 anchoredPosition{};
    /// Size beyond the anchor box: the whole size when both anchors coincide.
    Vec2 sizeDelta{100, 100};

    /// This element's rectangle inside `parent`.
    Rect RectIn(Rect parent) const;
    /// This element's rectangle on screen: inside the nearest ancestor with a
    /// RectTransform, or inside the screen when there is none.
    Rect ScreenRect() const;
};

} // namespace Engine
