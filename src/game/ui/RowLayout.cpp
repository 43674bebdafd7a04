/*
 * Spaces the children evenly about the middle of the row, setting anchors, size and position from
 * the cell size alone.
 */
#include "game/ui/RowLayout.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"

void RowLayout::Arrange()
{
    const auto& children = gameObject().children();
    const float pitch = cellSize.x + spacing;
    // Three children at the default sizes give a pitch of 330 and centres at -330, 0 and 330.
    const float first = -pitch * (static_cast<float>(children.size()) - 1) / 2;
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto* rect = children[i]->GetComponent<Engine::RectTransform>();
        // A skipped child still uses up its slot, leaving a gap.
        if (!rect) continue;
        // Cell centres in a row through the middle; each child keeps its own pivot.
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->sizeDelta = cellSize;
        const Engine::Vec2 centre{first + pitch * static_cast<float>(i), 0};
        rect->anchoredPosition = {centre.x + (rect->pivot.x - 0.5f) * cellSize.x,
                                  centre.y + (rect->pivot.y - 0.5f) * cellSize.y};
    }
}
