#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

/// Lays its children out left to right in sibling order, centred in its own rectangle, so
/// that reordering the siblings reorders them on screen.
class RowLayout : public Engine::Component
{
public:
    Engine::Vec2 cellSize{300, 360};
    float spacing = 30;

    /// Places every child that has a RectTransform; call after changing the order.
    void Arrange();
};
