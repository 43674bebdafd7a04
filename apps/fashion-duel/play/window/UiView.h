#pragma once

#include "platform/engine/Math.h"

namespace Engine {
class GameObject;
}

namespace FashionDuel::Play {

class Art;
class Painter;
class TextCache;

/// Every UI element of the loaded scenes, drawn from the engine's UI model: the canvas
/// hierarchy is walked in drawing order (as taps see it) and each active widget is laid out
/// from its rect transform, scaled and turned as its transform says and faded by its
/// canvas groups: images with their fill, sliders, buttons with their pressed and disabled
/// looks, labels, UI particle effects, and the immediate-mode debug buttons last.
class UiView
{
public:
    explicit UiView(const Art& art) : art_(art) {}

    void Draw(Painter& p, TextCache& text);

    /// Where an element is drawn: its rect, scaled about the pivots of itself and its
    /// ancestors by their local scales.
    static Engine::Rect DrawnRect(const Engine::GameObject& o);

private:
    void DrawTree(Painter& p, TextCache& text, Engine::GameObject& o);
    void DrawElement(Painter& p, TextCache& text, Engine::GameObject& o);

    const Art& art_;
};

} // namespace FashionDuel::Play
