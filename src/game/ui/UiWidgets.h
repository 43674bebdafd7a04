#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Text.h"

#include <functional>
#include <string>

namespace Engine {
class Image;
class RectTransform;
}

/// The building blocks the game's screens are laid out with, in reference pixels of a
/// 1080x1920 canvas measured from the parent's top-left corner.
namespace UiWidgets {

/// The object's rect transform, added when it has none.
Engine::RectTransform& RectOf(Engine::GameObject& o);
/// Fills its parent's rectangle.
Engine::GameObject& Stretched(std::string name, Engine::GameObject& parent, bool active = true);
/// Centred on `centre`, `size` pixels large.
Engine::GameObject& Boxed(std::string name, Engine::GameObject& parent, Engine::Vec2 centre, Engine::Vec2 size,
                          bool active = true);
/// A white text label.
Engine::Text& Label(std::string name, Engine::GameObject& parent, Engine::Vec2 centre, Engine::Vec2 size,
                    std::string text, int fontSize,
                    Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
Engine::Image& Picture(std::string name, Engine::GameObject& parent, Engine::Vec2 centre, Engine::Vec2 size,
                       std::string sprite, bool active = true);
/// A button drawn with `sprite`; `onClick` may be empty when the caller binds it later.
Engine::GameObject& MakeButton(std::string name, Engine::GameObject& parent, Engine::Vec2 centre, Engine::Vec2 size,
                               std::function<void()> onClick, bool active = true, std::string sprite = "ui_button");
/// A caption across the whole of a button.
void Caption(Engine::GameObject& button, std::string text, int fontSize = 44);

} // namespace UiWidgets
