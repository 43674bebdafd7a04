#if FD_HAVE_WINDOW
#include "play/window/Canvas.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using FashionDuel::Play::Canvas;

struct Shape
{
    std::vector<SDL_FPoint> points;
    SDL_Color colour;
};

/// Opaque polygons of the kinds and sizes a frame of the window fills at 1080x1920: round
/// shapes of 8 to 40 corners (heads, coins, buttons' rounded outlines), four-sided runway
/// pieces and panels, slim triangles; a fixed generator, so every run fills the same rows.
std::vector<Shape> FrameOfShapes()
{
    std::uint32_t state = 12345;
    const auto next = [&](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Shape> shapes;
    const auto colour = [&] {
        return SDL_Color{static_cast<Uint8>(next(0, 255)), static_cast<Uint8>(next(0, 255)),
                         static_cast<Uint8>(next(0, 255)), 255};
    };
    for (int i = 0; i < 150; ++i) {
        const float r = next(10, 90), cx = next(0, 1080), cy = next(0, 1920);
        const int n = std::clamp(static_cast<int>(r * 0.6f), 8, 40);
        Shape s{{}, colour()};
        for (int k = 0; k < n; ++k) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(n);
            s.points.push_back({cx + r * std::cos(a), cy + r * 0.8f * std::sin(a)});
        }
        shapes.push_back(std::move(s));
    }
    for (int i = 0; i < 150; ++i) {
        const float x = next(-100, 1000), y = next(0, 1800), w = next(20, 500), h = next(5, 120);
        const float lean = next(-60, 60);
        shapes.push_back({{{x, y}, {x + w, y}, {x + w + lean, y + h}, {x + lean, y + h}}, colour()});
    }
    for (int i = 0; i < 50; ++i) {
        const float x = next(0, 1080), y = next(0, 1800);
        shapes.push_back(
            {{{x, y}, {x + next(5, 40), y + next(60, 200)}, {x - next(5, 40), y + next(40, 160)}}, colour()});
    }
    return shapes;
}

/// A frame's worth of opaque polygons filled into a software surface of the window's size.
void BM_CanvasFillPolygons(benchmark::State& state)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    Canvas canvas;
    canvas.BeginOn(surface, {0, 0, 1080, 1920});
    const std::vector<Shape> shapes = FrameOfShapes();
    for (auto _ : state) {
        for (const auto& s : shapes)
            canvas.Fill(s.points.data(), s.points.size(), s.colour);
        benchmark::ClobberMemory();
    }
    canvas.End();
    state.counters["polygons"] = static_cast<double>(shapes.size());
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_CanvasFillPolygons)->Unit(benchmark::kMicrosecond);

/// See-through rectangles blended as the software renderer blends them: the dim over the
/// whole window behind a panel or a full-screen ad, then a few plates and bars.
void BM_CanvasBlendRects(benchmark::State& state)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    Canvas canvas;
    canvas.BeginOn(surface, {0, 0, 1080, 1920});
    const SDL_Rect window{0, 0, 1080, 1920},
        plates[] = {{90, 300, 900, 260}, {0, 1750, 1080, 170}, {200, 1100, 680, 90}};
    for (auto _ : state) {
        canvas.FillRects(&window, 1, {11, 6, 20, 230});
        canvas.FillRects(plates, std::size(plates), {28, 19, 48, 184});
        benchmark::ClobberMemory();
    }
    canvas.End();
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_CanvasBlendRects)->Unit(benchmark::kMicrosecond);

} // namespace
#endif
