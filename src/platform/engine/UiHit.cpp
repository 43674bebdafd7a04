#include "platform/engine/UiHit.h"

#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/RectTransform.h"

namespace Engine {

namespace {
void CollectHits(GameObject& object, Vec2 point, Button*& topMost)
{
    if (!object.activeSelf() || object.IsDestroyQueued()) return;
    for (auto* button : object.GetComponents<Button>()) {
        if (!button->isActiveAndEnabled() || !button->IsInteractable()) continue;
        if (!CanvasGroup::AllowsRaycasts(object)) continue;
        auto* rect = object.GetComponent<RectTransform>();
        if (rect && rect->ScreenRect().Contains(point)) topMost = button;
    }
    for (auto* child : object.children())
        CollectHits(*child, point, topMost);
}
} // namespace

Button* UiHit::ButtonAt(Vec2 point)
{
    World& world = CurrentWorld();
    Button* topMost = nullptr;
    // Children are visited after their parent and later siblings after earlier ones, so
    // the last hit is the one drawn on top.
    for (auto& scene : world.Scenes())
        for (auto* root : std::vector<GameObject*>(scene->roots))
            CollectHits(*root, point, topMost);
    for (auto* root : std::vector<GameObject*>(world.PersistentScene().roots))
        CollectHits(*root, point, topMost);
    return topMost;
}

Button* UiHit::Tap(Vec2 point)
{
    Button* button = ButtonAt(point);
    return button && button->Press() ? button : nullptr;
}

} // namespace Engine
