#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Engine {

/// Where a UI element sits inside its parent's rectangle. Every coordinate runs with y
/// downward from the top-left corner, anchors included: anchor (0, 0) is the parent's
/// top-left corner and (1, 1) its bottom-right; a positive anchoredPosition.y moves down.
class RectTransform final : public Component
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

    /// This element's rectangle inside `parent`. Inline: hit tests work it out for every
    /// level above every button, every frame.
    Rect RectIn(Rect parent) const;
    /// This element's rectangle on screen: inside the nearest ancestor with a
    /// RectTransform, or inside the screen when there is none.
    Rect ScreenRect() const;
};

inline Rect RectTransform::RectIn(Rect parent) const
{
    const float minX = parent.x + anchorMin.x * parent.width;
    const float maxX = parent.x + anchorMax.x * parent.width;
    const float minY = parent.y + anchorMin.y * parent.height;
    const float maxY = parent.y + anchorMax.y * parent.height;
    const float width = maxX - minX + sizeDelta.x;
    const float height = maxY - minY + sizeDelta.y;
    const float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    const float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

} // namespace Engine
