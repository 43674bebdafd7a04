/*
 * Works out what the canvas groups over an object add up to. The three queries share one walk from
 * the object to its root and differ only in how they fold each group in; nothing is kept between
 * calls, so a changed group or parent counts at the next query.
 */
#include "platform/engine/CanvasGroup.h"

#include "platform/engine/GameObject.h"

namespace Engine {

namespace {
/// Visits the active groups from `object` upward until one ignores its parents.
template <class F> void ForEachGroupOver(const GameObject& object, F&& visit)
{
    for (const GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        o->ForEachComponent<CanvasGroup>([&](const CanvasGroup& group) {
            // An inactive group is passed over entirely: its ignoreParentGroups does not end the
            // walk either.
            if (!group.isActiveAndEnabled()) return;
            visit(group);
            stop = stop || group.ignoreParentGroups;
        });
        // Tested only after the whole object has been visited, so other groups beside the one that
        // ignores its parents still count.
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::AlphaOf(const GameObject& object)
{
    float alpha = 1;
    // Two nested groups at 0.5 give 0.25; with no group the alpha stays 1.
    ForEachGroupOver(object, [&](const CanvasGroup& g) { alpha *= g.alpha; });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object)
{
    bool allowed = true;
    ForEachGroupOver(object, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object)
{
    bool allowed = true;
    ForEachGroupOver(object, [&](const CanvasGroup& g) { allowed = allowed && g.blocksRaycasts; });
    return allowed;
}

} // namespace Engine
