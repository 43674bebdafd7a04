#include "play/window/Canvas.h"

#include "play/window/Scanline.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FashionDuel::Play {

namespace {
/// Red and blue (in the two 16-bit halves of `redBlue`) and green, each a product of two
/// bytes, divided by 255 and rounded down, back in one 0x00RRGGBB pixel: n / 255 is
/// (n + 1 + (n >> 8)) >> 8 for every n up to 255 * 255, so both halves go at once.
inline std::uint32_t DivideBy255(std::uint32_t redBlue, std::uint32_t green)
{
    redBlue = (redBlue + 0x10001u + (redBlue >> 8 & 0xff00ffu)) >> 8 & 0xff00ffu;
    green = (green + 1 + (green >> 8)) >> 8;
    return redBlue | green << 8;
}

/// One colour into a row of pixels; std::fill stores them one by one.
void FillPixels(std::uint32_t* p, std::uint32_t* end, std::uint32_t value)
{
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(value));
    for (; end - p >= 8; p += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), four);
    }
#endif
    std::fill(p, end, value);
}

/// A see-through colour over a row. The canvas's own blend rounds (c * a + d * (255 - a))
/// / 255 down; the software renderer's rounds c * a / 255 and d * (255 - a) / 255 down
/// each, and its rows are filled that way to look exactly as it draws them.
template <bool asRenderer>
void BlendPixels(std::uint32_t* p, std::uint32_t* end, SDL_Color c)
{
    const std::uint32_t a = c.a, keep = 255 - a;
#if defined(__SSE2__)
    {
        // Four pixels at a time, a channel in each 16-bit lane, as in the scalar rows below.
        // n / 255 is (n * 0x8081) >> 23 for every 16-bit n: the high half of the product,
        // shifted by 7, in two steps where the scalar rows take four.
        const __m128i zero = _mm_setzero_si128(), magic = _mm_set1_epi16(static_cast<short>(0x8081));
        const __m128i keeps = _mm_set1_epi16(static_cast<short>(keep));
        const auto lanes = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
            return _mm_set_epi16(0, static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 0,
                                 static_cast<short>(r), static_cast<short>(g), static_cast<short>(b));
        };
        const __m128i colour = asRenderer ? lanes(c.r * a / 255, c.g * a / 255, c.b * a / 255)
                                          : lanes(c.r * a, c.g * a, c.b * a);
        const __m128i noTop = _mm_set1_epi32(0x00ffffff);
        const auto divide = [&](__m128i n) {
            return _mm_srli_epi16(_mm_mulhi_epu16(n, magic), 7);
        };
        const auto blend = [&](__m128i half) {
            const __m128i under = _mm_mullo_epi16(half, keeps);
            return asRenderer ? _mm_add_epi16(divide(under), colour) : divide(_mm_add_epi16(under, colour));
        };
        for (; end - p >= 4; p += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i both = _mm_packus_epi16(blend(_mm_unpacklo_epi8(d, zero)), blend(_mm_unpackhi_epi8(d, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_and_si128(both, noTop));
        }
    }
#endif
    if constexpr (asRenderer) {
        const std::uint32_t colour = (c.r * a / 255) << 16 | (c.g * a / 255) << 8 | (c.b * a / 255);
        for (; p < end; ++p)
            *p = DivideBy255(((*p & 0xff00ffu) * keep), ((*p >> 8 & 0xffu) * keep)) + colour;
    } else {
        const std::uint32_t redBlue = (static_cast<std::uint32_t>(c.r) << 16 | c.b) * a, green = c.g * a;
        for (; p < end; ++p)
            *p = DivideBy255(redBlue + (*p & 0xff00ffu) * keep, green + (*p >> 8 & 0xffu) * keep);
    }
}
} // namespace

// The canvas must go before its renderer, because SDL_DestroyRenderer frees the renderer's
// textures too.
Canvas::~Canvas()
{
    if (texture_) SDL_DestroyTexture(texture_);
}

bool Canvas::Begin(SDL_Renderer* renderer, SDL_Rect area)
{
    const int w = area.w, h = area.h;
    if (w <= 0 || h <= 0) return false;
    area_ = area;
    if (!texture_ || renderer != renderer_ || w != width_ || h != height_) {
        if (texture_) SDL_DestroyTexture(texture_);
        renderer_ = renderer;
        width_ = w;
        height_ = h;
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) return false;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    pixels_ = static_cast<std::uint32_t*>(pixels);
    pitch_ = pitch / 4;
    surface_ = nullptr;
    SetClip(area);
    return true;
}

bool Canvas::BeginOn(SDL_Surface* surface, SDL_Rect clip)
{
    if (!surface || !surface->pixels || SDL_MUSTLOCK(surface) || surface->format->format != SDL_PIXELFORMAT_RGB888)
        return false;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    surface_ = surface;
    area_ = {0, 0, surface->w, surface->h};
    width_ = surface->w;
    height_ = surface->h;
    pixels_ = static_cast<std::uint32_t*>(surface->pixels);
    pitch_ = surface->pitch / 4;
    SetClip(clip);
    return true;
}

void Canvas::SetClip(SDL_Rect clip)
{
    clipX0_ = std::clamp(clip.x - area_.x, 0, width_);
    clipY0_ = std::clamp(clip.y - area_.y, 0, height_);
    clipX1_ = std::clamp(clip.x + clip.w - area_.x, clipX0_, width_);
    clipY1_ = std::clamp(clip.y + clip.h - area_.y, clipY0_, height_);
}

void Canvas::End()
{
    if (!pixels_) return;
    if (surface_) {
        // The renderer's own surface: the shapes are in place already.
        pixels_ = nullptr;
        surface_ = nullptr;
        return;
    }
    SDL_UnlockTexture(texture_);
    pixels_ = nullptr;
    SDL_RenderCopy(renderer_, texture_, nullptr, &area_);
}

template <Canvas::Blend blend>
void Canvas::Row(int y, int x0, int x1, SDL_Color c)
{
    x0 = std::max(x0, clipX0_);
    x1 = std::min(x1, clipX1_);
    if (y < clipY0_ || y >= clipY1_ || x1 <= x0) return;
    std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    if (c.a == 255)
        FillPixels(row + x0, row + x1,
                   static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
    else
        BlendPixels<blend == Blend::Renderer>(row + x0, row + x1, c);
}

void Canvas::Fill(const SDL_FPoint* windowPoints, std::size_t count, SDL_Color c)
{
    if (!pixels_ || count < 3 || c.a == 0) return;
    SDL_FPoint points[64];
    count = std::min(count, std::size(points));
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {windowPoints[i].x - static_cast<float>(area_.x),
                     windowPoints[i].y - static_cast<float>(area_.y)};
    // The rows' ends are found for a batch of rows, then the batch is filled: each row's
    // division no longer waits behind the previous row's fill and its mispredicted end.
    struct Span
    {
        int y, x0, x1;
    };
    Span spans[64];
    std::size_t held = 0;
    const auto fill = [&] {
        for (std::size_t i = 0; i < held; ++i)
            Row<Blend::Own>(spans[i].y, spans[i].x0, spans[i].x1, c);
        held = 0;
    };
    ForEachPolygonRow(points, count, height_, [&](int y, float left, float right) {
        const float l = std::max(left, -1.0f), r = std::min(right, static_cast<float>(width_) + 1);
        spans[held++] = {y, RoundToPixel(l), RoundToPixel(r)};
        if (held == std::size(spans)) fill();
    });
    fill();
}

void Canvas::FillRect(float x, float y, float w, float h, SDL_Color c)
{
    if (!pixels_ || w <= 0 || h <= 0) return;
    x -= static_cast<float>(area_.x);
    y -= static_cast<float>(area_.y);
    const int x0 = RoundToPixel(x), x1 = RoundToPixel(x + w);
    const int y0 = std::max(0, RoundToPixel(y));
    const int y1 = std::min(height_, RoundToPixel(y + h));
    for (int row = y0; row < y1; ++row)
        Row<Blend::Own>(row, x0, x1, c);
}

void Canvas::FillRects(const SDL_Rect* rects, std::size_t count, SDL_Color c)
{
    if (!pixels_ || c.a == 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        const int x = r.x - area_.x, y0 = std::max(clipY0_, r.y - area_.y);
        const int y1 = std::min(clipY1_, r.y - area_.y + r.h);
        for (int y = y0; y < y1; ++y)
            Row<Blend::Renderer>(y, x, x + r.w, c);
    }
}

} // namespace FashionDuel::Play
