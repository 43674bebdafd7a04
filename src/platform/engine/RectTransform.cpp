#include "platform/engine/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

namespace Engine {

Rect RectTransform::RectIn(Rect parent) const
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

Rect RectTransform::ScreenRect() const
{
    GameObject* parent = gameObject().parent();
    const RectTransform* container = parent ? parent->GetComponentInParent<RectTransform>() : nullptr;
    return RectIn(container ? container->ScreenRect() : Screen::Get().rect());
}

} // namespace Engine
