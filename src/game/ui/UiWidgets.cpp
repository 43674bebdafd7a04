/*
 * Builds UI objects in code under a given parent. Stretched and Boxed create the object and lay
 * out its rectangle; Label, Picture and MakeButton start from Boxed and add their components, and
 * Caption puts a Label on an existing button. The results are references into the new objects, so
 * callers can go on adjusting them.
 */
#include "game/ui/UiWidgets.h"

#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"

namespace UiWidgets {

using Engine::GameObject;
using Engine::Vec2;

namespace {
constexpr Engine::Color kWhite{1, 1, 1, 1};
} // namespace

// Reuses a rectangle the object already has and adds one otherwise, so callers need no null check.
Engine::RectTransform& RectOf(GameObject& o)
{
    auto* rect = o.GetComponent<Engine::RectTransform>();
    return rect ? *rect : o.AddComponent<Engine::RectTransform>();
}

GameObject& Stretched(std::string name, GameObject& parent, bool active)
{
    GameObject& o = Engine::CreateGameObject(std::move(name), &parent);
    auto& rect = RectOf(o);
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    // With the anchors on opposite corners, sizeDelta is the difference from the parent's size;
    // zero makes the object fill it and follow its resizing.
    rect.sizeDelta = {0, 0};
    o.SetActive(active);
    return o;
}

GameObject& Boxed(std::string name, GameObject& parent, Vec2 centre, Vec2 size, bool active)
{
    GameObject& o = Engine::CreateGameObject(std::move(name), &parent);
    auto& rect = RectOf(o);
    // Both anchors sit on the parent's (0, 0) corner, so positions are measured from there and
    // sizeDelta is the plain size.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.anchoredPosition = centre;
    rect.sizeDelta = size;
    o.SetActive(active);
    return o;
}

Engine::Text& Label(std::string name, GameObject& parent, Vec2 centre, Vec2 size, std::string text, int fontSize,
                    Engine::TextAnchor alignment)
{
    auto& label = Boxed(std::move(name), parent, centre, size).AddComponent<Engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = kWhite;
    label.alignment = alignment;
    return label;
}

Engine::Image& Picture(std::string name, GameObject& parent, Vec2 centre, Vec2 size, std::string sprite, bool active)
{
    auto& image = Boxed(std::move(name), parent, centre, size, active).AddComponent<Engine::Image>();
    image.sprite = std::move(sprite);
    return image;
}

GameObject& MakeButton(std::string name, GameObject& parent, Vec2 centre, Vec2 size, std::function<void()> onClick,
                       bool active, std::string sprite)
{
    GameObject& o = Boxed(std::move(name), parent, centre, size, active);
    o.AddComponent<Engine::Image>().sprite = std::move(sprite);
    auto& button = o.AddComponent<Engine::Button>();
    // An empty handler is not subscribed, which leaves a button without an action.
    if (onClick) button.onClick.Subscribe(std::move(onClick));
    return o;
}

void Caption(GameObject& button, std::string text, int fontSize)
{
    auto* rect = button.GetComponent<Engine::RectTransform>();
    const Vec2 size = rect ? rect->sizeDelta : Vec2{};
    // Positions count from the button's corner, so half the size is its middle: a 200 by 80 button
    // gets a caption centred at (100, 40).
    Label("Caption", button, size * 0.5f, size, std::move(text), fontSize);
}

} // namespace UiWidgets
