#pragma once

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace FashionDuel::Play {

/// std::lround for a pixel coordinate (|x| below 2^31), inline: the library's is a call,
/// made twice a row. The fraction x - trunc(x) is exact in float, so halves go away from
/// zero exactly as there.
inline int RoundToPixel(float x)
{
    const int whole = static_cast<int>(x);
    const float fraction = x - static_cast<float>(whole);
    return whole + (fraction >= 0.5f) - (fraction <= -0.5f);
}

/// Walks the pixel rows a convex polygon covers, within rows 0..height-1: `row(y, left,
/// right)` gets the x range where the row through the pixel centres crosses its edges.
///
/// Each row tests only the edges whose rows it lies in (an active edge list, usually two),
/// not every edge: a round shape of 40 corners costs little more a row than a triangle.
/// Which edges cross a row, and where, is decided exactly as by testing them all.
template <class Row>
void ForEachPolygonRow(const SDL_FPoint* points, std::size_t count, int height, Row&& row)
{
    if (count < 3) return;
    float minY = points[0].y, maxY = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    const int top = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int bottom = std::min(height - 1, static_cast<int>(std::floor(maxY - 0.5f)));
    if (bottom < top) return;
    const auto crosses = [](SDL_FPoint a, SDL_FPoint b, float cy) {
        return (a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy);
    };
    const auto crossing = [](SDL_FPoint a, SDL_FPoint b, float cy) {
        return a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
    };
    constexpr std::size_t kMaxEdges = 64;
    if (count > kMaxEdges) {
        for (int y = top; y <= bottom; ++y) {
            const float cy = static_cast<float>(y) + 0.5f;
            float left = 1e9f, right = -1e9f;
            for (std::size_t i = 0; i < count; ++i) {
                const SDL_FPoint a = points[i], b = points[(i + 1) % count];
                if (crosses(a, b, cy)) {
                    const float x = crossing(a, b, cy);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (right > left) row(y, left, right);
        }
        return;
    }
    // Each edge's rows, a row wider each way than its end points say: the exact test
    // below decides, so rounding in the estimate loses no row.
    // Its run and rise are kept, as the crossing above computes them.
    struct Edge
    {
        SDL_FPoint a, b;
        float run, rise;
        int first, last;
    };
    Edge edges[kMaxEdges];
    std::size_t edgeCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const SDL_FPoint a = points[i], b = points[(i + 1) % count];
        if (!(a.y != b.y)) continue; // level (or NaN): crosses no row
        const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        const int first = std::max(top, static_cast<int>(std::ceil(lo - 0.5f)) - 1);
        const int last = std::min(bottom, static_cast<int>(std::floor(hi - 0.5f)) + 1);
        if (last < first) continue;
        // Kept in order of their first row.
        std::size_t at = edgeCount++;
        for (; at > 0 && edges[at - 1].first > first; --at)
            edges[at] = edges[at - 1];
        edges[at] = {a, b, b.x - a.x, b.y - a.y, first, last};
    }
    std::size_t active[kMaxEdges];
    std::size_t activeCount = 0, next = 0;
    for (int y = top; y <= bottom; ++y) {
        while (next < edgeCount && edges[next].first <= y)
            active[activeCount++] = next++;
        if (activeCount == 0) {
            if (next == edgeCount) break;
            y = edges[next].first - 1;
            continue;
        }
        const float cy = static_cast<float>(y) + 0.5f;
        float left = 1e9f, right = -1e9f;
        for (std::size_t k = 0; k < activeCount;) {
            const Edge& e = edges[active[k]];
            if (e.last < y) {
                active[k] = active[--activeCount];
                continue;
            }
            if (crosses(e.a, e.b, cy)) {
                const float x = e.a.x + (cy - e.a.y) * e.run / e.rise;
                left = std::min(left, x);
                right = std::max(right, x);
            }
            ++k;
        }
        if (right > left) row(y, left, right);
    }
}

} // namespace FashionDuel::Play
