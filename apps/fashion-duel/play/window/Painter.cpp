#include "play/window/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FashionDuel::Play {

namespace {
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
}

Engine::Color Mix(Engine::Color a, Engine::Color b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Engine::Color Shade(Engine::Color c, float factor)
{
    return {std::clamp(c.r * factor, 0.0f, 1.0f), std::clamp(c.g * factor, 0.0f, 1.0f),
            std::clamp(c.b * factor, 0.0f, 1.0f), c.a};
}

Engine::Color WithAlpha(Engine::Color c, float alpha)
{
    return {c.r, c.g, c.b, c.a * alpha};
}

SDL_Color ToSdl(Engine::Color c)
{
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

SDL_FPoint Painter::Map(Engine::Vec2 p) const
{
    const Engine::Vec2 w = viewport_.ToWindow(p);
    return {w.x, w.y};
}

void Painter::Vertex(Engine::Vec2 p, SDL_Color c)
{
    batch_.push_back(SDL_Vertex{Map(p), c, {0, 0}});
}

int Painter::SegmentsFor(float screenRadius) const
{
    const float pixels = screenRadius * viewport_.scale;
    return std::clamp(static_cast<int>(pixels * 0.8f), 8, 48);
}

void Painter::Triangle(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Color color)
{
    if (color.a <= 0) return;
    const SDL_Color s = ToSdl(color);
    Vertex(a, s);
    Vertex(b, s);
    Vertex(c, s);
}

void Painter::Quad(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Vec2 d, Engine::Color color)
{
    Triangle(a, b, c, color);
    Triangle(a, c, d, color);
}

void Painter::Rect(Engine::Rect r, Engine::Color c)
{
    Quad({r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}, c);
}

void Painter::Gradient(Engine::Rect r, Engine::Color top, Engine::Color bottom)
{
    const Engine::Vec2 p[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    const Engine::Color c[4] = {top, top, bottom, bottom};
    Polygon(p, c, 4);
}

void Painter::Polygon(const Engine::Vec2* points, std::size_t count, Engine::Color c)
{
    if (count < 3 || c.a <= 0) return;
    const SDL_Color s = ToSdl(c);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        Vertex(points[0], s);
        Vertex(points[i], s);
        Vertex(points[i + 1], s);
    }
}

void Painter::Polygon(const Engine::Vec2* points, const Engine::Color* colors, std::size_t count)
{
    if (count < 3) return;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        Vertex(points[0], ToSdl(colors[0]));
        Vertex(points[i], ToSdl(colors[i]));
        Vertex(points[i + 1], ToSdl(colors[i + 1]));
    }
}

void Painter::Ellipse(Engine::Vec2 centre, Engine::Vec2 radii, Engine::Color c)
{
    if (c.a <= 0 || radii.x <= 0 || radii.y <= 0) return;
    const int n = SegmentsFor(std::max(radii.x, radii.y));
    const SDL_Color s = ToSdl(c);
    Engine::Vec2 previous{centre.x + radii.x, centre.y};
    for (int i = 1; i <= n; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        const Engine::Vec2 next{centre.x + radii.x * std::cos(a), centre.y + radii.y * std::sin(a)};
        Vertex(centre, s);
        Vertex(previous, s);
        Vertex(next, s);
        previous = next;
    }
}

void Painter::Circle(Engine::Vec2 centre, float radius, Engine::Color c)
{
    Ellipse(centre, {radius, radius}, c);
}

void Painter::Pie(Engine::Vec2 centre, float radius, float from, float to, Engine::Color c, float inner)
{
    if (c.a <= 0 || radius <= 0 || to <= from) return;
    const int n = std::max(2, static_cast<int>(static_cast<float>(SegmentsFor(radius)) * (to - from) / 360.0f) + 1);
    const SDL_Color s = ToSdl(c);
    auto at = [&](float degrees, float r) {
        const float a = degrees * kRadians;
        return Engine::Vec2{centre.x + r * std::sin(a), centre.y - r * std::cos(a)};
    };
    for (int i = 0; i < n; ++i) {
        const float a0 = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n);
        if (inner > 0) {
            Vertex(at(a0, inner), s);
            Vertex(at(a0, radius), s);
            Vertex(at(a1, radius), s);
            Vertex(at(a0, inner), s);
            Vertex(at(a1, radius), s);
            Vertex(at(a1, inner), s);
        } else {
            Vertex(centre, s);
            Vertex(at(a0, radius), s);
            Vertex(at(a1, radius), s);
        }
    }
}

void Painter::Line(Engine::Vec2 a, Engine::Vec2 b, float width, Engine::Color c)
{
    const Engine::Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0) return;
    const Engine::Vec2 n{-d.y / length * width * 0.5f, d.x / length * width * 0.5f};
    Quad(a + n, b + n, b - n, a - n, c);
}

void Painter::RoundRect(Engine::Rect r, float radius, Engine::Color c)
{
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius < 1) {
        Rect(r, c);
        return;
    }
    Rect({r.x + radius, r.y, r.width - 2 * radius, r.height}, c);
    Rect({r.x, r.y + radius, radius, r.height - 2 * radius}, c);
    Rect({r.x + r.width - radius, r.y + radius, radius, r.height - 2 * radius}, c);
    Pie({r.x + radius, r.y + radius}, radius, 270, 360, c);
    Pie({r.x + r.width - radius, r.y + radius}, radius, 0, 90, c);
    Pie({r.x + r.width - radius, r.y + r.height - radius}, radius, 90, 180, c);
    Pie({r.x + radius, r.y + r.height - radius}, radius, 180, 270, c);
}

void Painter::Star(Engine::Vec2 centre, float radius, Engine::Color c)
{
    Engine::Vec2 points[10];
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 36.0f * kRadians;
        const float r = i % 2 == 0 ? radius : radius * 0.45f;
        points[i] = {centre.x + r * std::sin(a), centre.y - r * std::cos(a)};
    }
    for (int i = 0; i < 10; ++i) Triangle(centre, points[i], points[(i + 1) % 10], c);
}

void Painter::Flush()
{
    if (batch_.empty()) return;
    SDL_RenderGeometry(renderer_, nullptr, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    batch_.clear();
}

void Painter::Clear(Engine::Color c)
{
    batch_.clear();
    const SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, 255);
    SDL_RenderClear(renderer_);
}

} // namespace FashionDuel::Play
