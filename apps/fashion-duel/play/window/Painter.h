#pragma once

#include "platform/engine/Math.h"
#include "play/Viewport.h"
#include "play/window/Canvas.h"

#include <SDL.h>
#include <vector>

namespace FashionDuel::Play {

/// Colour helpers for drawing.
Engine::Color Mix(Engine::Color a, Engine::Color b, float t);
Engine::Color Shade(Engine::Color c, float factor);
Engine::Color WithAlpha(Engine::Color c, float alpha);

/// Flat shapes in device-screen coordinates (1080x1920, y down), mapped into the window by
/// the viewport: into a canvas while one is open (the scene), else onto the SDL renderer.
///
/// On the renderer they are drawn for the software renderer first: opaque triangles are
/// batched, large shapes are filled as rows of rectangles, and see-through shapes, which
/// cost a scratch surface per triangle there, are filled as rectangles or stamped from
/// small prepared textures. Batches reach the renderer at `Flush()`, which anything drawn
/// another way (text) calls first.
class Painter
{
public:
    explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void SetViewport(const Viewport& viewport) { viewport_ = viewport; }
    /// The surface the renderer draws into, when the painter may fill it directly (a
    /// software renderer's 0x00RRGGBB window surface), else null. Large and see-through
    /// fills then skip the renderer, and the scene's canvas is this surface.
    void SetTarget(SDL_Surface* surface);
    const Viewport& viewport() const { return viewport_; }
    /// The device screen's rectangle in window pixels.
    SDL_Rect ScreenArea() const;
    SDL_Renderer* renderer() const { return renderer_; }
    /// Turns everything drawn from now on about `pivot` (screen point), degrees clockwise;
    /// 0 turns nothing. Text is not turned.
    void SetRotation(Engine::Vec2 pivot, float degrees);

    void Rect(Engine::Rect r, Engine::Color c);
    /// A vertical gradient, in bands.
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
    void Pie(Engine::Vec2 centre, float radius, float fromDegrees, float toDegrees, Engine::Color c,
             float inner = 0);
    void Line(Engine::Vec2 a, Engine::Vec2 b, float width, Engine::Color c);
    /// A five-pointed star.
    void Star(Engine::Vec2 centre, float radius, Engine::Color c);

    /// Draws into `canvas` from now on (opened over the whole window), until `EndCanvas`,
    /// which copies it into the window. False when the canvas cannot be opened: shapes then
    /// go to the renderer as usual.
    bool BeginCanvas(Canvas& canvas);
    void EndCanvas();

    /// Keeps what is drawn from now on inside `r` (screen rect), within the device screen;
    /// null: the whole device screen again. False, and nothing changed, when `r` shows no
    /// pixel of the screen (draw nothing then).
    bool ClipTo(const Engine::Rect* r);
    /// Sends the batched shapes to the renderer.
    void Flush();
    /// Clears the whole window (bars included).
    void Clear(Engine::Color c);

    /// Segments for a round shape of this on-screen radius: smooth, but no more than needed.
    int SegmentsFor(float screenRadius) const;

private:
    enum class Stamp
    {
        Disc,
        Star,
    };
    SDL_FPoint Map(Engine::Vec2 p) const;
    /// The one way every shape goes out: a convex polygon in window pixels.
    void Fill(const SDL_FPoint* points, std::size_t count, SDL_Color c);
    /// An opaque convex polygon in window pixels: small ones join the triangle batch, large
    /// ones are filled row by row (the software renderer walks a triangle's whole bounding
    /// box, so a large or thin triangle costs far more than its rows).
    void Convex(const SDL_FPoint* points, std::size_t count, SDL_Color c);
    void Spans(const SDL_FPoint* points, std::size_t count, SDL_Color c);
    /// Makes the batch take triangles of this kind, sending what it holds when the kind changes.
    void Batch(bool seeThrough);
    /// Draws a prepared texture over a screen rectangle (only part of it: `source` in 0..1).
    void StampAt(Stamp stamp, Engine::Rect r, Engine::Color c, SDL_FRect source = {0, 0, 1, 1});
    SDL_Texture* StampTexture(Stamp stamp);
    /// The canvas over the renderer's surface, with all the renderer was sent drawn; null
    /// when there is none.
    Canvas* Direct();

    SDL_Renderer* renderer_;
    Viewport viewport_;
    std::vector<SDL_Vertex> batch_;
    std::vector<SDL_FRect> rows_;
    bool batchSeeThrough_ = false;
    bool rotated_ = false;
    Engine::Vec2 pivot_{};
    float cos_ = 1, sin_ = 0;
    SDL_Texture* stamps_[2] = {nullptr, nullptr};
    Canvas* canvas_ = nullptr;
    Canvas direct_;
    bool directOn_ = false;
    SDL_Rect clip_{};
};

SDL_Color ToSdl(Engine::Color c);

} // namespace FashionDuel::Play
