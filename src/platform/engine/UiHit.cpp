#include "platform/engine/UiHit.h"

#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/RectTransform.h"

namespace Engine {

namespace {
/// Visits the reachable buttons of `object` and below in draw order: children after their
/// parent, later siblings after earlier ones. Inactive subtrees are not entered.
template <class F> void VisitTargets(GameObject& object, F& visit)
{
    if (!object.activeSelf() || object.IsDestroyQueued()) return;
    object.ForEachComponent<Button>([&](Button& button) {
        if (!button.isActiveAndEnabled() || !button.IsInteractable()) return;
        if (!CanvasGroup::AllowsRaycasts(object)) return;
        if (auto* rect = object.GetComponent<RectTransform>()) visit(button, rect->ScreenRect());
    });
    for (auto* child : object.children()) VisitTargets(*child, visit);
}

template <class F> void VisitTargets(F&& visit)
{
    World& world = CurrentWorld();
    for (auto& scene : world.Scenes())
        for (auto* root : scene->roots) VisitTargets(*root, visit);
    for (auto* root : world.PersistentScene().roots) VisitTargets(*root, visit);
}
} // namespace

Button* UiHit::ButtonAt(Vec2 point)
{
    Button* topMost = nullptr;
    // The last hit is the one drawn on top.
    VisitTargets([&](Button& button, const Rect& rect) {
        if (rect.Contains(point)) topMost = &button;
    });
    return topMost;
}

Button* UiHit::Tap(Vec2 point)
{
    Button* button = ButtonAt(point);
    return button && button->Press() ? button : nullptr;
}

void UiHit::Targets(std::vector<Target>& out)
{
    out.clear();
    VisitTargets([&](Button& button, const Rect& rect) { out.push_back({&button, rect}); });
}

} // namespace Engine
