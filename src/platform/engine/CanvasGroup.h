#pragma once

#include "platform/engine/Component.h"

namespace Engine {

class GameObject;

/// Fades and locks a UI subtree. While active and enabled, its alpha multiplies into every
/// element below it, and a group that is not interactable (or blocks no taps) switches
/// off the buttons below it. A group with `ignoreParentGroups` stops the walk upward.
class CanvasGroup final : public Component
{
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    /// The product of the alphas of the groups over `object` (itself included).
    static float AlphaOf(const GameObject& object);
    /// Whether every group over `object` lets its buttons be pressed.
    static bool AllowsInteraction(const GameObject& object);
    /// Whether every group over `object` lets taps reach it.
    static bool AllowsRaycasts(const GameObject& object);
};

} // namespace Engine
