#include "play/Projection.h"
#include "play/Viewport.h"

#include <gtest/gtest.h>

using Engine::Vec2;
using Engine::Vec3;
using FashionDuel::Play::Projection;
using FashionDuel::Play::Viewport;

TEST(PlayProjection, ProjectsFromTheCameraPlacement)
{
    const Vec2 screen{1080, 1920};
    // Looking down +z from 3 units up: ahead is the centre, right is right, up is up.
    const Projection ahead({0, 3, 0}, {0, 0, 0}, 60, screen);
    const auto centre = ahead.ToScreen({0, 3, 10});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 540, 1e-3);
    EXPECT_NEAR(centre->y, 960, 1e-3);
    EXPECT_GT(ahead.ToScreen({1, 3, 10})->x, 540);
    EXPECT_LT(ahead.ToScreen({0, 4, 10})->y, 960);
    // The vertical field of view spans the screen's height.
    EXPECT_NEAR(ahead.ToScreen({0, 3 + 10 * std::tan(30 * 3.14159265f / 180), 10})->y, 0, 0.5);
    // Farther is smaller.
    EXPECT_GT(ahead.PixelsPerUnit(5), ahead.PixelsPerUnit(10));
    EXPECT_FALSE(ahead.ToScreen({0, 3, -1}));

    // Pitched 90 degrees down, a point straight below is the centre; yawed 90, +x is ahead.
    const Projection down({0, 3, 0}, {90, 0, 0}, 60, screen);
    EXPECT_NEAR(down.ToScreen({0, 0, 0})->x, 540, 1e-2);
    EXPECT_NEAR(down.ToScreen({0, 0, 0})->y, 960, 1e-2);
    const Projection right({0, 0, 0}, {0, 90, 0}, 60, screen);
    EXPECT_NEAR(right.ToScreen({10, 0, 0})->x, 540, 1e-2);
    EXPECT_FALSE(right.ToScreen({-10, 0, 0}));
}

TEST(PlayProjection, ClipsPolygonsAtTheNearPlane)
{
    const std::vector<Vec3> straddling{{-1, 0, -2}, {1, 0, -2}, {1, 0, 5}, {-1, 0, 5}};
    const auto clipped = Projection::ClipNear(straddling);
    ASSERT_EQ(clipped.size(), 4u);
    for (auto v : clipped)
        EXPECT_GE(v.z, Projection::kNear - 1e-6);
    EXPECT_TRUE(Projection::ClipNear({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}).empty());
    EXPECT_EQ(Projection::ClipNear({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}).size(), 3u);
}

TEST(PlayViewport, FitsThePortraitScreenAndMapsClicksBack)
{
    const Vec2 screen{1080, 1920};
    const auto exact = Viewport::Fit({540, 960}, screen);
    EXPECT_FLOAT_EQ(exact.scale, 0.5f);
    EXPECT_EQ(exact.offset, (Vec2{0, 0}));

    // A wide window: bars left and right; a tall one: bars above and below.
    const auto wide = Viewport::Fit({1000, 960}, screen);
    EXPECT_FLOAT_EQ(wide.scale, 0.5f);
    EXPECT_FLOAT_EQ(wide.offset.x, 230);
    EXPECT_FALSE(wide.OnScreen(wide.PixelToScreen(100, 480)));
    EXPECT_TRUE(wide.OnScreen(wide.PixelToScreen(500, 480)));
    const auto tall = Viewport::Fit({540, 1200}, screen);
    EXPECT_FLOAT_EQ(tall.offset.y, 120);

    // A screen point goes to a window pixel and back to within one pixel's worth.
    for (const auto& v : {exact, wide, tall, Viewport::Fit({333, 777}, screen)})
        for (Vec2 p : {Vec2{540, 1100}, Vec2{0, 0}, Vec2{1079, 1919}, Vec2{990, 90}}) {
            const Vec2 w = v.ToWindow(p);
            const Vec2 back = v.PixelToScreen(static_cast<int>(w.x), static_cast<int>(w.y));
            EXPECT_NEAR(back.x, p.x, 1 / v.scale);
            EXPECT_NEAR(back.y, p.y, 1 / v.scale);
        }
}
