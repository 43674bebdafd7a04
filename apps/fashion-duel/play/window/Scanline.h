#pragma once

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace FashionDuel::Play {

/// Walks the pixel rows a convex polygon covers, within rows 0..height-1: `row(y, left,
/// right)` gets the x range where the row through the pixel centres crosses its edges.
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
    for (int y = top; y <= bottom; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        float left = 1e9f, right = -1e9f;
        for (std::size_t i = 0; i < count; ++i) {
            const SDL_FPoint a = points[i], b = points[(i + 1) % count];
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy)) {
                const float x = a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right > left) row(y, left, right);
    }
}

} // namespace FashionDuel::Play
