#if FD_HAVE_WINDOW
#include "play/window/Art.h"
#include "play/window/Canvas.h"
#include "play/window/Painter.h"
#include "play/window/TextCache.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using FashionDuel::Play::Hex;
using FashionDuel::Play::Painter;

/// Shapes of the kinds the painter fills as the renderer would (all but large see-through
/// polygons), in an order where each covers the last: large and small, opaque and
/// see-through, at fractional places, clipped, in and out of a canvas, with text and the
/// renderer's own see-through stamps between them.
void DrawScene(Painter& p, FashionDuel::Play::TextCache& text, FashionDuel::Play::Canvas& canvas)
{
    p.Clear({0.1f, 0.2f, 0.3f, 1});
    p.ClipTo(nullptr);
    if (p.BeginCanvas(canvas)) {
        p.Gradient({0, 0, 1080, 1920}, Hex(0x2b1d3f), Hex(0xd0a0ff));
        const Engine::Vec2 floor[4] = {{300, 700}, {780, 700}, {1300, 1920}, {-200, 1920}};
        p.Polygon(floor, 4, Hex(0x806040));
        p.Circle({540, 900}, 120, Hex(0xffffff, 0.4f));
        p.EndCanvas();
    }
    text.Draw(p, "UNDER THE PANEL", {100, 200, 880, 120}, 64, Hex(0xffee00));
    p.Rect({0, 0, 1080, 1920}, Hex(0x0b0614, 0.5f));
    p.Rect({10.3f, 300.7f, 501.4f, 401.4f}, Hex(0xff2080, 0.8f));
    p.Rect({600, 300, 400, 400}, Hex(0x20ff80));
    p.Rect({33.3f, 900, 2.1f, 2.2f}, Hex(0xffffff, 0.25f));
    p.RoundRect({100, 1000, 880, 500}, 60, Hex(0xffffff, 0.6f));
    p.RoundRect({150, 1050, 780, 400}, 40, Hex(0x3050a0));
    p.RoundRect({240.7f, 363.3f, 600.2f, 150.6f}, 40, Hex(0x1c1330, 0.72f));
    const Engine::Vec2 hexagon[6] = {{540, 1100}, {700, 1200}, {700, 1400}, {540, 1500}, {380, 1400}, {380, 1200}};
    p.Polygon(hexagon, 6, Hex(0xa0ff30));
    const Engine::Color corners[4] = {Hex(0xff0000), Hex(0x00ff00), Hex(0x0000ff), Hex(0xffffff)};
    const Engine::Vec2 card[4] = {{50, 1550}, {500, 1550}, {500, 1850}, {50, 1850}};
    p.Polygon(card, corners, 4);
    text.Draw(p, "OVER THE PANEL", {100, 1600, 880, 120}, 48, Hex(0xffffff));
    const Engine::Rect window{200.5f, 500.5f, 300, 300};
    if (p.ClipTo(&window)) {
        p.Rect({0, 0, 1080, 1920}, Hex(0x00ffff, 0.3f));
        p.Circle({350, 650}, 200, Hex(0xff8000));
        p.Circle({210, 510}, 80, Hex(0x0000ff, 0.5f));
        p.ClipTo(nullptr);
    }
    p.Star({900, 1700}, 120, Hex(0xfff3a0));
    p.Star({200, 1750}, 100.7f, Hex(0xffff00, 0.7f));
    p.Circle({800.3f, 600.6f}, 150.2f, Hex(0xff00ff, 0.6f));
    p.Circle({801.9f, 1001.9f}, 150.6f, Hex(0x00ffff, 0.6f));
    p.Circle({61.7f, 77.9f}, 7.3f, Hex(0xffffff, 0.9f));
    p.Ellipse({1050, 40}, {90, 60}, Hex(0x80ff80, 0.5f));
    p.Flush();
}

} // namespace

TEST(PlayPainter, FillingTheRenderersOwnSurfaceGivesTheRenderersPixels)
{
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    // Textures scaled smoothly, as the window has them.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The window's surface under a virtual display, and one the painter may not fill itself.
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ABGR8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* surfaces[2];
        for (int direct = 0; direct < 2; ++direct) {
            SDL_Surface* surface = surfaces[direct] = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, format);
            ASSERT_NE(surface, nullptr) << SDL_GetError();
            SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
            ASSERT_NE(renderer, nullptr) << SDL_GetError();
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            {
                Painter painter(renderer);
                painter.SetViewport(FashionDuel::Play::Viewport::Fit({540, 960}, {1080, 1920}));
                painter.SetTarget(direct ? surface : nullptr);
                std::string error;
                auto text = FashionDuel::Play::TextCache::Open(renderer, "/usr/share/fonts", error);
                ASSERT_NE(text, nullptr) << error;
                FashionDuel::Play::Canvas canvas;
                DrawScene(painter, *text, canvas);
                SDL_RenderFlush(renderer);
            }
            SDL_DestroyRenderer(renderer);
        }
        int differing = 0, first = -1;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x) {
                const auto at = [&](SDL_Surface* s) {
                    return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0x00ffffffu;
                };
                if (at(surfaces[0]) == at(surfaces[1])) continue;
                if (first < 0) first = y * 540 + x;
                ++differing;
            }
        EXPECT_EQ(differing, 0) << "first at x " << first % 540 << ", y " << first / 540;
        for (auto* s : surfaces)
            SDL_FreeSurface(s);
    }
    SDL_Quit();
}
#endif
