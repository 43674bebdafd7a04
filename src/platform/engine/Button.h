#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace Engine {

/// How the window draws a button.
enum class SelectionState
{
    Normal,
    Pressed,
    Disabled
};

/// A pressable UI button. A press reaches `onClick` only while the button is interactable
/// (its own flag and every enclosing CanvasGroup) and active and enabled.
class Button final : public Component
{
public:
    /// How long, in real seconds, a button looks pressed after a press.
    static constexpr double kPressedLookSeconds = 0.1;

    bool interactable = true;
    Event<> onClick;

    bool IsInteractable() const;
    /// Invokes the click handlers when the button can be pressed; whether it fired.
    bool Press();
    SelectionState state() const;

protected:
    /// Join and leave the index that hit tests read (UiHit): only an enabled button on an
    /// active object can be tapped, so a subclass that overrides these calls them.
    void OnEnable() override;
    void OnDisable() override;

private:
    double pressedAt_ = -1;
};

} // namespace Engine
