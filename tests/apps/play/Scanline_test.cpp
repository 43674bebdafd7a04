#if FD_HAVE_WINDOW
#include "play/window/Scanline.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

struct Span
{
    int y;
    float left, right;
    bool operator==(const Span&) const = default;
};

/// Every edge tested on every row: what the walk must give, row for row and bit for bit.
std::vector<Span> EveryEdge(const std::vector<SDL_FPoint>& p, int height)
{
    std::vector<Span> out;
    float minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const int top = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int bottom = std::min(height - 1, static_cast<int>(std::floor(maxY - 0.5f)));
    for (int y = top; y <= bottom; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        float left = 1e9f, right = -1e9f;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const SDL_FPoint a = p[i], b = p[(i + 1) % p.size()];
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy)) {
                const float x = a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right > left) out.push_back({y, left, right});
    }
    return out;
}

std::vector<SDL_FPoint> Round(SDL_FPoint c, float rx, float ry, int n, float turn = 0)
{
    std::vector<SDL_FPoint> p;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n) + turn;
        p.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return p;
}

TEST(PlayScanline, WalkingTheEdgesGivesTheRowsOfTestingEveryEdge)
{
    const struct
    {
        const char* name;
        std::vector<SDL_FPoint> points;
    } shapes[] = {
        {"triangle", {{10.3f, 5.7f}, {90.1f, 40.5f}, {30.2f, 97.9f}}},
        {"corners on row centres", {{0, 0.5f}, {50, 10.5f}, {20, 30.5f}, {-5, 10.5f}}},
        {"level top and bottom", {{3, 2}, {60, 2}, {60, 50}, {3, 50}}},
        {"thin sliver", {{0, 0}, {200, 0.9f}, {0, 1.2f}}},
        {"above, below and across the rows", {{-40, -30}, {300, -10}, {320, 150}, {-10, 140}}},
        {"wholly above", {{0, -50}, {10, -40}, {0, -30}}},
        {"no row centre inside", {{0, 3.6f}, {50, 3.7f}, {25, 4.4f}}},
        {"disc of 40", Round({64.3f, 48.8f}, 40.1f, 33.7f, 40)},
        {"disc of 64, turned", Round({50, 50}, 49.9f, 49.9f, 64, 0.3f)},
        {"more corners than the walk keeps", Round({60, 60}, 55.5f, 30.25f, 90)},
        {"doubled corners", {{10, 10}, {10, 10}, {80, 20}, {80, 20}, {40, 70}, {40, 70}}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<Span> walked;
        FashionDuel::Play::ForEachPolygonRow(shape.points.data(), shape.points.size(), 100,
                                             [&](int y, float l, float r) {
                                                 walked.push_back({y, l, r});
                                             });
        const std::vector<Span> want = EveryEdge(shape.points, 100);
        ASSERT_EQ(walked.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(walked[i] == want[i])
                << "row " << want[i].y << ": " << walked[i].left << ".." << walked[i].right << " against "
                << want[i].left << ".." << want[i].right;
    }
}

TEST(PlayScanline, RoundsAPixelAsTheLibraryDoes)
{
    // Halves, their neighbours a step either side, and a spread of floats of every size a
    // coordinate takes, both signs.
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1e-30f, 8388607.5f, 8388609.0f, 3e8f, -3e8f};
    for (int k = -5000; k <= 5000; ++k) {
        const float half = static_cast<float>(k) + 0.5f;
        values.insert(values.end(),
                      {half, std::nextafter(half, -1e9f), std::nextafter(half, 1e9f), static_cast<float>(k)});
    }
    for (std::uint32_t bits = 0x30000000u; bits < 0x4f000000u; bits += 997u) {
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        values.insert(values.end(), {f, -f});
    }
    for (float v : values)
        ASSERT_EQ(FashionDuel::Play::RoundToPixel(v), static_cast<int>(std::lround(v))) << v;
}

} // namespace
#endif
