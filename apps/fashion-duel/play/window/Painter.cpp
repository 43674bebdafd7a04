/*
 * Turns shapes given in screen units into window pixels and draws them by the cheapest route that
 * suits their size, transparency and target. Shapes are mapped as they arrive, then go into a
 * pixel canvas, into the renderer's own surface, into a shared triangle batch, or out as a direct
 * SDL call. Small polygons gather in the batch, and a direct call or surface fill sends the batch
 * out first, so later shapes still land on top of earlier ones. The current rotation, clip, target
 * surface and canvas are shared state that steers each call made after they are set. A frame's
 * last batched shapes reach the renderer only when something calls Flush.
 */
#include "play/window/Painter.h"

#include "play/window/Scanline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FashionDuel::Play {

namespace {
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
constexpr int kStampSize = 128;
constexpr int kGradientBands = 24;
/// Above this bounding-box area (window pixels) an opaque shape is filled in rows.
constexpr float kSpanArea = 900;
// Size of the fixed corner arrays. SegmentsFor gives at most 40 and a rounded rectangle at most 36
// corners, so the shapes built here fit.
constexpr std::size_t kMaxCorners = 64;

bool Opaque(Engine::Color c)
{
    // Whatever passes here becomes byte 255 in ToSdl: 0.999 * 255 = 254.7, which rounds up. The
    // reverse does not hold, as 0.9985 also rounds to 255 but fails this test.
    return c.a >= 0.999f;
}

/// Whether the bounding box of `count` ≥ 1 points is large enough to be filled in rows.
bool LargeShape(const SDL_FPoint* points, std::size_t count)
{
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // Strictly greater, so a 30 by 30 pixel shape (exactly 900) still goes to the batch.
    return (maxX - minX) * (maxY - minY) > kSpanArea;
}
} // namespace

// Blends alpha along with the colour channels; t outside 0 to 1 gives one of the two ends instead
// of overshooting.
Engine::Color Mix(Engine::Color a, Engine::Color b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A factor above 1 brightens until a channel reaches 1 (0.6 * 2 gives 1, not 1.2), which can shift
// the hue. Alpha is left as it was.
Engine::Color Shade(Engine::Color c, float factor)
{
    return {std::clamp(c.r * factor, 0.0f, 1.0f), std::clamp(c.g * factor, 0.0f, 1.0f),
            std::clamp(c.b * factor, 0.0f, 1.0f), c.a};
}

// Scales the alpha already there instead of replacing it: 0.5 on a half see-through colour gives
// 0.25.
Engine::Color WithAlpha(Engine::Color c, float alpha)
{
    return {c.r, c.g, c.b, c.a * alpha};
}

SDL_Color ToSdl(Engine::Color c)
{
    // Clamping comes before the cast, because a value outside 0 to 255 would wrap in a byte. 0.5
    // becomes 127.5 and rounds to 128.
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Painter::~Painter()
{
    // The stamps are created on first use, so a slot may still be empty. SDL frees a renderer's
    // textures together with the renderer, so the painter has to go first.
    for (auto* t : stamps_)
        if (t) SDL_DestroyTexture(t);
}

// Applies to shapes drawn from now on. Batched vertices were mapped when they were added, so no
// flush is needed. Zero degrees switches rotation off and reopens the quicker unrotated paths.
void Painter::SetRotation(Engine::Vec2 pivot, float degrees)
{
    rotated_ = degrees != 0;
    pivot_ = pivot;
    cos_ = std::cos(degrees * kRadians);
    sin_ = std::sin(degrees * kRadians);
}

// Rotates about the pivot in screen units first and converts to window pixels after, so the pivot
// is given in the same units as the shapes. Code that maps only a top-left corner and scales the
// size itself is right only while nothing is rotated.
SDL_FPoint Painter::Map(Engine::Vec2 p) const
{
    if (rotated_) {
        const Engine::Vec2 d = p - pivot_;
        p = {pivot_.x + d.x * cos_ - d.y * sin_, pivot_.y + d.x * sin_ + d.y * cos_};
    }
    const Engine::Vec2 w = viewport_.ToWindow(p);
    return {w.x, w.y};
}

// One batch is drawn with one blend mode. Changing between opaque and see-through sends out what
// is waiting, which also keeps the drawing order; alternating the two kinds therefore costs a draw
// call at each change.
void Painter::Batch(bool seeThrough)
{
    if (seeThrough != batchSeeThrough_) {
        Flush();
        batchSeeThrough_ = seeThrough;
    }
}

// Grows with the size in window pixels: a 20 pixel radius gives 12 segments. The lower limit of 8
// keeps tiny discs round, and 40 is reached at about 67 pixels.
int Painter::SegmentsFor(float screenRadius) const
{
    const float pixels = screenRadius * viewport_.scale;
    return std::clamp(static_cast<int>(pixels * 0.6f), 8, 40);
}

void Painter::Triangle(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Color color)
{
    const Engine::Vec2 points[3] = {a, b, c};
    Polygon(points, 3, color);
}

// Expects an opaque colour, since both routes overwrite without blending. Small shapes become a
// fan around points[0], so n corners make n - 2 triangles; this covers the outline correctly only
// if it is convex.
void Painter::Convex(const SDL_FPoint* points, std::size_t count, SDL_Color c)
{
    if (LargeShape(points, count)) {
        Spans(points, count, c);
        return;
    }
    Batch(false);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        batch_.push_back(SDL_Vertex{points[0], c, {0, 0}});
        batch_.push_back(SDL_Vertex{points[i], c, {0, 0}});
        batch_.push_back(SDL_Vertex{points[i + 1], c, {0, 0}});
    }
}

void Painter::Spans(const SDL_FPoint* points, std::size_t count, SDL_Color c)
{
    if (Canvas* direct = Direct()) {
        // The same rows the renderer would fill, without a rectangle list for each.
        direct->Fill(points, count, c);
        return;
    }
    // The rows below go straight to the renderer, so shapes batched earlier must be sent first or
    // they would end up on top. The direct path above needs no such call because Direct flushes by
    // itself.
    Flush();
    rows_.clear();
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    ForEachPolygonRow(points, count, outputH, [&](int y, float left, float right) {
        // Both ends are rounded to whole pixels and cut to the output: 10.4 to 12.6 becomes 10 to
        // 13, three pixels. Rows that come out empty are dropped.
        const float x0 = std::max(0.0f, std::round(left)), x1 = std::min(static_cast<float>(outputW), std::round(right));
        if (x1 > x0) rows_.push_back({x0, static_cast<float>(y), x1 - x0, 1});
    });
    if (rows_.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderFillRectsF(renderer_, rows_.data(), static_cast<int>(rows_.size()));
}

// The corners must follow the outline in order, because the shape is split along the diagonal from
// a to c.
void Painter::Quad(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Vec2 d, Engine::Color color)
{
    Triangle(a, b, c, color);
    Triangle(a, c, d, color);
}

void Painter::Rect(Engine::Rect r, Engine::Color c)
{
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    // The canvas fills only axis-aligned rectangles, so a rotated one falls through to Quad, whose
    // triangles still reach the canvas through Fill.
    if (canvas_ && !rotated_) {
        const SDL_FPoint a = Map({r.x, r.y});
        canvas_->FillRect(a.x, a.y, r.width * viewport_.scale, r.height * viewport_.scale, ToSdl(c));
        return;
    }
    // The area is measured in window pixels, so the same rectangle may be batched at one scale and
    // filled by its own call at a larger one.
    const float pixels = r.width * r.height * viewport_.scale * viewport_.scale;
    if (rotated_ || (Opaque(c) && pixels <= kSpanArea)) {
        // Small ones join the batch instead of costing a call of their own.
        Quad({r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}, c);
        return;
    }
    // A plain fill is the software renderer's fastest shape, see-through or not.
    const SDL_Color s = ToSdl(c);
    // Mapping one corner is enough here, since rotated rectangles have already returned.
    const SDL_FPoint a = Map({r.x, r.y});
    const SDL_FRect dest{a.x, a.y, r.width * viewport_.scale, r.height * viewport_.scale};
    if (Canvas* direct = Direct()) {
        // Cut to whole pixels as the software renderer cuts it.
        const SDL_Rect whole{static_cast<int>(dest.x), static_cast<int>(dest.y),
                             std::max(static_cast<int>(dest.w), 1), std::max(static_cast<int>(dest.h), 1)};
        direct->FillRects(&whole, 1, Opaque(c) ? SDL_Color{s.r, s.g, s.b, 255} : s);
        return;
    }
    Flush();
    SDL_SetRenderDrawBlendMode(renderer_, Opaque(c) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    SDL_RenderFillRectF(renderer_, &dest);
}

void Painter::Gradient(Engine::Rect r, Engine::Color top, Engine::Color bottom)
{
    const float band = r.height / kGradientBands;
    // Each band takes the colour at its middle, so t runs from 0.5 / 24 to 23.5 / 24. The extra
    // half unit of height makes neighbours overlap, so rounding leaves no gap between them.
    for (int i = 0; i < kGradientBands; ++i)
        Rect({r.x, r.y + band * static_cast<float>(i), r.width, band + 0.5f},
             Mix(top, bottom, (static_cast<float>(i) + 0.5f) / kGradientBands));
}

// Takes points already in window pixels and picks the route: an open canvas first, then the opaque
// path, then rows on the target surface for large see-through shapes, and otherwise the blended
// batch.
void Painter::Fill(const SDL_FPoint* points, std::size_t count, SDL_Color c)
{
    if (canvas_) {
        canvas_->Fill(points, count, c);
        return;
    }
    // Tests the rounded byte and not Opaque, so a colour that only just rounds to 255 also skips
    // blending.
    if (c.a == 255) {
        Convex(points, count, c);
        return;
    }
    // A large see-through triangle costs the software renderer a scratch surface of its
    // size; filled in rows it costs its pixels only (its edges may fall a pixel apart).
    if (directOn_ && LargeShape(points, count)) {
        Direct()->Fill(points, count, c);
        return;
    }
    // A fan's triangles meet along edges without covering each other, so blending tints the inside
    // of a convex shape once.
    Batch(true);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        batch_.push_back(SDL_Vertex{points[0], c, {0, 0}});
        batch_.push_back(SDL_Vertex{points[i], c, {0, 0}});
        batch_.push_back(SDL_Vertex{points[i + 1], c, {0, 0}});
    }
}

// Fewer than three corners or no alpha draws nothing, and corners past kMaxCorners are ignored.
// The corners should form a convex outline, as the fills behind this rely on it.
void Painter::Polygon(const Engine::Vec2* points, std::size_t count, Engine::Color c)
{
    if (count < 3 || c.a <= 0) return;
    SDL_FPoint mapped[kMaxCorners];
    count = std::min(count, kMaxCorners);
    for (std::size_t i = 0; i < count; ++i)
        mapped[i] = Map(points[i]);
    Fill(mapped, count, ToSdl(c));
}

// Corner colours are kept only for a small opaque polygon drawn through the batch. The other
// routes fill with one colour, so they use the average, alpha included: corners of alpha 1, 1 and
// 0.4 give 0.8 all over.
void Painter::Polygon(const Engine::Vec2* points, const Engine::Color* colors, std::size_t count)
{
    if (count < 3) return;
    bool opaque = true;
    Engine::Color mean{0, 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        opaque = opaque && Opaque(colors[i]);
        mean = {mean.r + colors[i].r, mean.g + colors[i].g, mean.b + colors[i].b, mean.a + colors[i].a};
    }
    const float n = static_cast<float>(count);
    mean = {mean.r / n, mean.g / n, mean.b / n, mean.a / n};
    if (canvas_ || !opaque) {
        // Filled in rows, a shaded polygon takes its mean colour.
        Polygon(points, count, mean);
        return;
    }
    SDL_FPoint mapped[kMaxCorners];
    count = std::min(count, kMaxCorners);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (std::size_t i = 0; i < count; ++i) {
        mapped[i] = Map(points[i]);
        minX = std::min(minX, mapped[i].x);
        maxX = std::max(maxX, mapped[i].x);
        minY = std::min(minY, mapped[i].y);
        maxY = std::max(maxY, mapped[i].y);
    }
    // The same size rule as LargeShape, with the box gathered while mapping. Spans overwrites
    // without blending, which is fine here because all corners passed Opaque.
    if ((maxX - minX) * (maxY - minY) > kSpanArea) {
        Spans(mapped, count, ToSdl(mean));
        return;
    }
    Batch(false);
    // Each vertex carries its own colour, and SDL blends between them across the triangle.
    for (std::size_t i = 1; i + 1 < count; ++i) {
        batch_.push_back(SDL_Vertex{mapped[0], ToSdl(colors[0]), {0, 0}});
        batch_.push_back(SDL_Vertex{mapped[i], ToSdl(colors[i]), {0, 0}});
        batch_.push_back(SDL_Vertex{mapped[i + 1], ToSdl(colors[i + 1]), {0, 0}});
    }
}

void Painter::Ellipse(Engine::Vec2 centre, Engine::Vec2 radii, Engine::Color c)
{
    if (c.a <= 0 || radii.x <= 0 || radii.y <= 0) return;
    // A stamp is one textured copy instead of many blended triangles. It is placed upright and
    // drawn by the renderer, so rotated ellipses and an open canvas need the outline below.
    if (!Opaque(c) && !rotated_ && !canvas_) {
        StampAt(Stamp::Disc, {centre.x - radii.x, centre.y - radii.y, 2 * radii.x, 2 * radii.y}, c);
        return;
    }
    // The larger radius sets the corner count, so a long flat ellipse stays smooth along its
    // length.
    const int n = std::min(static_cast<int>(kMaxCorners), SegmentsFor(std::max(radii.x, radii.y)));
    Engine::Vec2 rim[kMaxCorners];
    for (int i = 0; i < n; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        rim[i] = {centre.x + radii.x * std::cos(a), centre.y + radii.y * std::sin(a)};
    }
    Polygon(rim, static_cast<std::size_t>(n), c);
}

void Painter::Circle(Engine::Vec2 centre, float radius, Engine::Color c)
{
    Ellipse(centre, {radius, radius}, c);
}

// Angles are in degrees, with 0 pointing up and 90 to the right. With an inner radius the ring is
// built from short four-cornered pieces, because a ring as a whole is not convex.
void Painter::Pie(Engine::Vec2 centre, float radius, float from, float to, Engine::Color c, float inner)
{
    if (c.a <= 0 || radius <= 0 || to <= from) return;
    // The segments are the circle's share for this angle plus one, with at least two: 24 for a
    // full circle and a 90 degree slice give 6 + 1 = 7.
    const int n =
        std::max(2, static_cast<int>(static_cast<float>(SegmentsFor(radius)) * (to - from) / 360.0f) + 1);
    auto at = [&](float degrees, float r) {
        const float a = degrees * kRadians;
        return Engine::Vec2{centre.x + r * std::sin(a), centre.y - r * std::cos(a)};
    };
    auto angle = [&](int i) { return from + (to - from) * static_cast<float>(i) / static_cast<float>(n); };
    if (inner > 0) {
        for (int i = 0; i < n; ++i) {
            const Engine::Vec2 piece[4] = {at(angle(i), inner), at(angle(i), radius),
                                           at(angle(i + 1), radius), at(angle(i + 1), inner)};
            Polygon(piece, 4, c);
        }
        return;
    }
    // A slice up to half a disc is convex: one polygon; wider ones in two.
    if (to - from > 180) {
        // Halving repeats through the recursive calls until each part is 180 degrees or less; 270
        // becomes two slices of 135.
        const float middle = (from + to) / 2;
        Pie(centre, radius, from, middle, c);
        Pie(centre, radius, middle, to, c);
        return;
    }
    // At 180 degrees or less n is at most 21, so the centre and the n + 1 rim points stay well
    // inside the array.
    Engine::Vec2 points[kMaxCorners];
    std::size_t count = 0;
    points[count++] = centre;
    for (int i = 0; i <= n && count < kMaxCorners; ++i)
        points[count++] = at(angle(i), radius);
    Polygon(points, count, c);
}

void Painter::Line(Engine::Vec2 a, Engine::Vec2 b, float width, Engine::Color c)
{
    const Engine::Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Two equal ends have no direction, and the division by length below would fail.
    if (length <= 0) return;
    // A vector across the line, half the width long: for a horizontal line of width 4 it is (0,
    // 2), giving two units on each side. The ends are cut flat at a and b.
    const Engine::Vec2 n{-d.y / length * width * 0.5f, d.x / length * width * 0.5f};
    Quad(a + n, b + n, b - n, a - n, c);
}

void Painter::RoundRect(Engine::Rect r, float radius, Engine::Color c)
{
    if (c.a <= 0) return;
    // A corner cannot take more than half the shorter side: radius 30 on a 100 by 20 rectangle
    // becomes 10, which gives round ends.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius < 1) {
        Rect(r, c);
        return;
    }
    if (Opaque(c) || rotated_ || canvas_) {
        // One convex outline: its corners in a few steps each.
        const int steps = std::clamp(static_cast<int>(radius * viewport_.scale / 3), 2, 8);
        // Four corners of at most 8 steps, each with both end points, make 36 points.
        Engine::Vec2 outline[4 * 9];
        std::size_t n = 0;
        // The order matches the angles below: top right sweeps 0 to 90 degrees, then bottom right,
        // bottom left and top left. Together they trace one unbroken convex outline; another order
        // would make it cross itself.
        const Engine::Vec2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                                         {r.x + r.width - radius, r.y + r.height - radius},
                                         {r.x + radius, r.y + r.height - radius},
                                         {r.x + radius, r.y + radius}};
        for (int corner = 0; corner < 4; ++corner)
            for (int i = 0; i <= steps; ++i) {
                const float a = (static_cast<float>(corner) * 90 +
                                 90.0f * static_cast<float>(i) / static_cast<float>(steps)) *
                                kRadians;
                outline[n++] = {centres[corner].x + radius * std::sin(a),
                                centres[corner].y - radius * std::cos(a)};
            }
        Polygon(outline, n, c);
        return;
    }
    // The middle, the two sides and the four corners share edges but do not overlap in screen
    // units, since a see-through colour laid twice would show darker seams. When the radius is
    // half a side, the pieces left without size are skipped by Rect.
    Rect({r.x + radius, r.y, r.width - 2 * radius, r.height}, c);
    Rect({r.x, r.y + radius, radius, r.height - 2 * radius}, c);
    Rect({r.x + r.width - radius, r.y + radius, radius, r.height - 2 * radius}, c);
    // See-through corners are the four quarters of one prepared disc.
    StampAt(Stamp::Disc, {r.x, r.y, radius, radius}, c, {0, 0, 0.5f, 0.5f});
    StampAt(Stamp::Disc, {r.x + r.width - radius, r.y, radius, radius}, c, {0.5f, 0, 0.5f, 0.5f});
    StampAt(Stamp::Disc, {r.x, r.y + r.height - radius, radius, radius}, c, {0, 0.5f, 0.5f, 0.5f});
    StampAt(Stamp::Disc, {r.x + r.width - radius, r.y + r.height - radius, radius, radius}, c,
            {0.5f, 0.5f, 0.5f, 0.5f});
}

void Painter::Star(Engine::Vec2 centre, float radius, Engine::Color c)
{
    if (c.a <= 0 || radius <= 0) return;
    if (!Opaque(c) && !rotated_ && !canvas_) {
        StampAt(Stamp::Star, {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, c);
        return;
    }
    Engine::Vec2 points[10];
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 36.0f * kRadians;
        // Even points are tips and odd ones the notches between them, at 0.45 of the radius.
        const float r = i % 2 == 0 ? radius : radius * 0.45f;
        points[i] = {centre.x + r * std::sin(a), centre.y - r * std::cos(a)};
    }
    // A star is not convex, so it cannot go through Polygon as one outline. Triangles from the
    // centre cover it, and the modulo joins the last point to the first.
    for (int i = 0; i < 10; ++i)
        Triangle(centre, points[i], points[(i + 1) % 10], c);
}

SDL_Texture* Painter::StampTexture(Stamp stamp)
{
    // A reference to the slot, so the texture created below is cached by the assignment itself. If
    // creation fails the slot stays null and the next call tries again.
    SDL_Texture*& texture = stamps_[static_cast<int>(stamp)];
    if (texture) return texture;
    std::vector<Uint32> pixels(kStampSize * kStampSize);
    const float half = kStampSize / 2.0f;
    for (int y = 0; y < kStampSize; ++y)
        for (int x = 0; x < kStampSize; ++x) {
            // Samples at the pixel's centre, scaled so the stamp spans -1 to 1: x = 0 gives (0.5 -
            // 64) / 64, about -0.99.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            float inside = 0;
            if (stamp == Stamp::Disc) {
                // The distance to the rim in stamp pixels, clamped to 0 to 1, so the edge fades
                // over one pixel: half a pixel inside gives 0.5.
                inside = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * half, 0.0f, 1.0f);
            } else {
                // Inside a five-pointed star: the angle picks the spike, the radius its edge.
                const float a = std::atan2(dx, -dy);
                const float sector = std::fmod(a / (2 * std::numbers::pi_v<float>)*5 + 5.5f, 1.0f);
                const float edge = 0.45f + 0.55f * std::abs(sector - 0.5f) * 2;
                inside = std::clamp((edge - std::sqrt(dx * dx + dy * dy)) * half, 0.0f, 1.0f);
            }
            // White with the coverage in the alpha byte, so StampAt can tint one texture to
            // whatever colour is asked for.
            pixels[static_cast<std::size_t>(y * kStampSize + x)] =
                (static_cast<Uint32>(inside * 255.0f) << 24) | 0x00ffffffu;
        }
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kStampSize,
                                kStampSize);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kStampSize * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// Draws part of a stamp, given as fractions of its size, into r. Only r's corner is mapped, and
// the copy goes to the renderer, so callers must come here with no rotation and no open canvas.
void Painter::StampAt(Stamp stamp, Engine::Rect r, Engine::Color c, SDL_FRect source)
{
    SDL_Texture* texture = StampTexture(stamp);
    if (!texture) return;
    Flush();
    const SDL_Color s = ToSdl(c);
    // The texture is shared by all uses of the stamp, so tint and alpha are set again before each
    // copy.
    SDL_SetTextureColorMod(texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(texture, s.a);
    // Fractions become stamp pixels: {0.5, 0, 0.5, 0.5} is the top right quarter, from (64, 0) and
    // 64 pixels each way.
    const SDL_Rect src{static_cast<int>(source.x * kStampSize), static_cast<int>(source.y * kStampSize),
                       std::max(1, static_cast<int>(source.w * kStampSize)),
                       std::max(1, static_cast<int>(source.h * kStampSize))};
    const SDL_FPoint a = Map({r.x, r.y});
    const SDL_FRect dest{a.x, a.y, r.width * viewport_.scale, r.height * viewport_.scale};
    SDL_RenderCopyF(renderer_, texture, &src, &dest);
}

// Both corners are rounded and the size is their difference, so the far edge lands on its own
// nearest pixel; rounding the size separately could move it by one.
SDL_Rect Painter::ScreenArea() const
{
    const Engine::Vec2 a = viewport_.ToWindow({0, 0});
    const Engine::Vec2 b = viewport_.ToWindow(viewport_.screen);
    const int x = static_cast<int>(std::lround(a.x)), y = static_cast<int>(std::lround(a.y));
    return {x, y, static_cast<int>(std::lround(b.x)) - x, static_cast<int>(std::lround(b.y)) - y};
}

void Painter::SetTarget(SDL_Surface* surface)
{
    // An open canvas that points at the old surface is dropped before that surface is let go. A
    // null surface, or one BeginOn refuses, leaves directOn_ false and drawing goes through the
    // renderer. The new surface starts with the clip last set by ClipTo.
    if (canvas_ == &direct_) canvas_ = nullptr;
    direct_.End();
    directOn_ = surface && direct_.BeginOn(surface, clip_);
}

Canvas* Painter::Direct()
{
    if (!directOn_) return nullptr;
    // This has to come before SDL_RenderFlush: it moves the batch into SDL's queue, which the next
    // call then carries out.
    Flush();
    // What the renderer holds back must be in the surface before it is filled over.
    SDL_RenderFlush(renderer_);
    return &direct_;
}

// With a target surface in use the given canvas is left alone and drawing goes straight to the
// surface. On failure canvas_ is unchanged and shapes keep going to the renderer, so a caller can
// carry on without a canvas.
bool Painter::BeginCanvas(Canvas& canvas)
{
    if (Canvas* direct = Direct()) {
        canvas_ = direct;
        return true;
    }
    Flush();
    // The canvas's texture is later copied without blending, so it replaces what lies under the
    // screen area; the background has to be filled into the canvas too.
    if (!canvas.Begin(renderer_, ScreenArea())) return false;
    canvas_ = &canvas;
    return true;
}

void Painter::EndCanvas()
{
    if (!canvas_) return;
    // The direct canvas stays open, as it serves until the next SetTarget; ending it here would
    // drop its pixels while directOn_ is still true.
    if (canvas_ != &direct_) canvas_->End();
    canvas_ = nullptr;
}

bool Painter::ClipTo(const Engine::Rect* r)
{
    // Waiting shapes belong to the old clip, so they are sent before it changes. A null r means
    // the whole screen area.
    Flush();
    SDL_Rect area = ScreenArea();
    if (r) {
        const Engine::Vec2 a = viewport_.ToWindow({r->x, r->y});
        const Engine::Vec2 b = viewport_.ToWindow({r->x + r->width, r->y + r->height});
        // Rounds outward so partly covered pixels stay in: from 10.3 to 20.2 gives x = 10 and
        // width 11. When nothing is left the function returns false with the old clip still in
        // force, so the caller has to skip its drawing.
        const SDL_Rect want{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                            static_cast<int>(std::ceil(b.x - std::floor(a.x))),
                            static_cast<int>(std::ceil(b.y - std::floor(a.y)))};
        SDL_Rect both{};
        // An empty clip rectangle would switch clipping off altogether.
        if (!SDL_IntersectRect(&area, &want, &both) || both.w <= 0 || both.h <= 0) return false;
        area = both;
    }
    SDL_RenderSetClipRect(renderer_, &area);
    // Remembered for a surface set later; the current one gets the clip directly, because its
    // fills bypass the renderer's clip.
    clip_ = area;
    direct_.SetClip(area);
    return true;
}

void Painter::Flush()
{
    if (batch_.empty()) return;
    // The batch has no texture, so SDL takes the draw blend mode for it. It is set on each flush
    // because other drawing here changes it.
    SDL_SetRenderDrawBlendMode(renderer_, batchSeeThrough_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    batch_.clear();
}

void Painter::Clear(Engine::Color c)
{
    // Waiting shapes are thrown away instead of drawn, since the clear would cover them.
    batch_.clear();
    const SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, 255);
    SDL_RenderClear(renderer_);
}

} // namespace FashionDuel::Play
