#pragma once

// Helpers shared by the two halves of UiManager; not for other code.

#include "game/core/GameConstants.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Partners.h"

#include <string>
#include <string_view>

namespace UiManagerSupport {

inline void Show(const Engine::Ref<Engine::GameObject>& o, bool on)
{
    if (o) o->SetActive(on);
}

template <class C> void ShowObjectOf(const Engine::Ref<C>& c, bool on)
{
    if (c) c->gameObject().SetActive(on);
}

inline int SelectedLevel()
{
    return GameConstants::Instance().selectedLevel;
}

/// A GameAnalytics design event: `prefix` followed by the 0-based level.
inline void DesignEvent(std::string_view prefix)
{
    Partners::Get<Partners::IGameAnalytics>().NewDesignEvent(std::string(prefix) +
                                                             std::to_string(SelectedLevel()));
}

/// Where a UI element is on screen: its pivot (for an object without a RectTransform, the
/// pivot of the nearest one above it). This is the element's world position.
Engine::Vec2 ScreenPosition(const Engine::GameObject& o);
/// Moves a UI element so that its pivot lands on `screenPoint`.
void MoveTo(Engine::GameObject& o, Engine::Vec2 screenPoint);

} // namespace UiManagerSupport
