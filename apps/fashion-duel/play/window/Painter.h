#pragma once

#include "play/Viewport.h"
#include "platform/engine/Math.h"

#include <SDL.h>
#include <vector>

namespace FashionDuel::Play {

/// Colour helpers for drawing.
Engine::Color Mix(Engine::Color a, Engine::Color b, float t);
Engine::Color Shade(Engine::Color c, float factor);
Engine::Color WithAlpha(Engine::Color c, float alpha);

/// Flat shapes on the SDL renderer, in device-screen coordinates (1080x1920, y down),
/// mapped into the window by the viewport. Shapes are batched into one triangle list and
/// sent to the renderer at `Flush()`, which anything drawn another way (text) calls first.
class Painter
{
public:
    explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

    void SetViewport(const Viewport& viewport) { viewport_ = viewport; }
    const Viewport& viewport() const { return viewport_; }
    SDL_Renderer* renderer() const { return renderer_; }

    void Rect(Engine::Rect r, Engine::Color c);
    void Gradient(Engine::Rect r, Engine::Color top, Engine::Color bottom);
    void RoundRect(Engine::Rect r, float radius, Engine::Color c);
    /// A convex polygon, one colour or one per corner.
    void Polygon(const Engine::Vec2* points, std::size_t count, Engine::Color c);
    void Polygon(const Engine::Vec2* points, const Engine::Color* colors, std::size_t count);
    void Triangle(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Color color);
    void Quad(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Vec2 d, Engine::Color color);
    void Circle(Engine::Vec2 centre, float radius, Engine::Color c);
    void Ellipse(Engine::Vec2 centre, Engine::Vec2 radii, Engine::Color c);
    /// A slice of a disc (or of a ring when `inner` > 0), angles in degrees clockwise from up.
    void Pie(Engine::Vec2 centre, float radius, float fromDegrees, float toDegrees, Engine::Color c, float inner = 0);
    void Line(Engine::Vec2 a, Engine::Vec2 b, float width, Engine::Color c);
    /// A five-pointed star.
    void Star(Engine::Vec2 centre, float radius, Engine::Color c);

    /// Sends the batched shapes to the renderer.
    void Flush();
    /// Clears the whole window (bars included).
    void Clear(Engine::Color c);

    /// Segments for a round shape of this on-screen radius: smooth, but no more than needed.
    int SegmentsFor(float screenRadius) const;

private:
    SDL_FPoint Map(Engine::Vec2 p) const;
    void Vertex(Engine::Vec2 p, SDL_Color c);

    SDL_Renderer* renderer_;
    Viewport viewport_;
    std::vector<SDL_Vertex> batch_;
};

SDL_Color ToSdl(Engine::Color c);

} // namespace FashionDuel::Play
