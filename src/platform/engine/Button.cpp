/*
 * Keeps an enabled button in the index that hit tests read, and turns an allowed press into an
 * event and a time stamp. The look is worked out from that stamp whenever it is asked for, so
 * nothing has to reset it.
 */
#include "platform/engine/Button.h"

#include "platform/engine/Application.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/UiHit.h"

namespace Engine {

void Button::OnEnable() { ButtonIndex::Get().Enabled(*this); }

void Button::OnDisable() { ButtonIndex::Get().Disabled(*this); }

bool Button::IsInteractable() const
{
    return interactable && CanvasGroup::AllowsInteraction(gameObject());
}

bool Button::Press()
{
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    // Stamped before the handlers run, so a handler that asks for the state already sees this
    // press.
    pressedAt_ = Application::Current().Time().realtime();
    onClick.Raise();
    return true;
}

SelectionState Button::state() const
{
    if (!IsInteractable()) return SelectionState::Disabled;
    const double now = Application::Current().Time().realtime();
    // A negative stamp means never pressed. Pressed at 5.0, the button looks pressed at 5.05 and
    // normal at 5.2, even while game time stands still.
    if (pressedAt_ >= 0 && now - pressedAt_ < kPressedLookSeconds) return SelectionState::Pressed;
    return SelectionState::Normal;
}

} // namespace Engine
