#include "platform/engine/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

namespace Engine {

Rect RectTransform::ScreenRect() const
{
    GameObject* parent = gameObject().parent();
    const RectTransform* container = parent ? parent->GetComponentInParent<RectTransform>() : nullptr;
    return RectIn(container ? container->ScreenRect() : Screen::Get().rect());
}

} // namespace Engine
