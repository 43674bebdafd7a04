#include "play/Viewport.h"

#include <algorithm>

namespace FashionDuel::Play {

Viewport Viewport::Fit(Engine::Vec2 window, Engine::Vec2 screen)
{
    Viewport v;
    v.screen = screen;
    if (screen.x <= 0 || screen.y <= 0 || window.x <= 0 || window.y <= 0) return v;
    v.scale = std::min(window.x / screen.x, window.y / screen.y);
    v.offset = {(window.x - screen.x * v.scale) / 2, (window.y - screen.y * v.scale) / 2};
    return v;
}

Engine::Vec2 Viewport::ToScreen(Engine::Vec2 windowPoint) const
{
    return (windowPoint - offset) * (1 / scale);
}

Engine::Vec2 Viewport::PixelToScreen(int x, int y) const
{
    return ToScreen({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
}

bool Viewport::OnScreen(Engine::Vec2 p) const
{
    return p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y;
}

} // namespace FashionDuel::Play
