#pragma once

#include <SDL.h>
#include <cstdint>

namespace FashionDuel::Play {

/// A picture in memory that flat shapes are filled into row by row: the scene is drawn
/// here and handed to the renderer as one texture, which under the software renderer is
/// several times cheaper than sending it shape by shape. Pixels are 0x00RRGGBB.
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
    /// Unlocks it and copies it into its area of the window.
    void End();
    bool active() const { return pixels_ != nullptr; }

    /// A convex polygon in window pixels; see-through colours are blended.
    void Fill(const SDL_FPoint* points, std::size_t count, SDL_Color c);
    /// An axis-aligned rectangle in window pixels.
    void FillRect(float x, float y, float w, float h, SDL_Color c);

private:
    void Row(int y, int x0, int x1, SDL_Color c);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    SDL_Rect area_{};
    std::uint32_t* pixels_ = nullptr;
    int pitch_ = 0; // in pixels
};

} // namespace FashionDuel::Play
