#pragma once

#include <SDL.h>
#include <cstdint>

namespace FashionDuel::Play {

/// A picture in memory that flat shapes are filled into row by row: the scene is drawn
/// here and handed to the renderer as one texture, which under the software renderer is
/// several times cheaper than sending it shape by shape. Pixels are 0x00RRGGBB.
///
/// It can also fill straight into the surface a software renderer draws into (`BeginOn`):
/// nothing is copied then, and its rows and rectangles come out as the renderer's own.
class Canvas
{
public:
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// Locks the canvas's texture (made or remade at the size of `area`, in window pixels)
    /// for drawing; shapes are given in window pixels and clipped to the area.
    bool Begin(SDL_Renderer* renderer, SDL_Rect area);
    /// Draws into `surface` itself (0x00RRGGBB pixels, the window's), its pixel (0, 0)
    /// at window pixel (0, 0); shapes are kept inside `clip`. End then copies nothing.
    bool BeginOn(SDL_Surface* surface, SDL_Rect clip);
    /// Keeps what is filled from now on inside `clip` (window pixels) and the canvas.
    void SetClip(SDL_Rect clip);
    /// Unlocks it and copies it into its area of the window.
    void End();
    bool active() const { return pixels_ != nullptr; }

    /// A convex polygon in window pixels; see-through colours are blended.
    void Fill(const SDL_FPoint* points, std::size_t count, SDL_Color c);
    /// An axis-aligned rectangle in window pixels.
    void FillRect(float x, float y, float w, float h, SDL_Color c);
    /// Rows of whole pixels as the software renderer fills a rectangle or a list of them,
    /// blending a see-through colour as it does.
    void FillRects(const SDL_Rect* rects, std::size_t count, SDL_Color c);

private:
    enum class Blend
    {
        Own,
        Renderer,
    };
    template <Blend blend>
    void Row(int y, int x0, int x1, SDL_Color c);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    SDL_Rect area_{};
    /// Where filling is kept, in canvas pixels: [x0, x1) x [y0, y1).
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    std::uint32_t* pixels_ = nullptr;
    int pitch_ = 0; // in pixels
};

} // namespace FashionDuel::Play
