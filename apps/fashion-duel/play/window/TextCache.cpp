#include "play/window/TextCache.h"

#include "play/window/Painter.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace FashionDuel::Play {

namespace {
/// Frames a text texture is kept after it was last drawn.
constexpr std::uint64_t kKeepFrames = 90;
constexpr int kMinPixels = 6;
constexpr int kMaxPixels = 400;

const std::pair<Face, const char*> kFontFiles[] = {
    {Face::Bold, "DejaVuSans-Bold.ttf"},
    {Face::Regular, "DejaVuSans.ttf"},
    {Face::Mono, "DejaVuSansMono.ttf"},
};

/// Horizontal (0, 0.5, 1) and vertical placement of an anchor.
Engine::Vec2 Placement(Engine::TextAnchor a)
{
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}
} // namespace

std::unique_ptr<TextCache> TextCache::Open(SDL_Renderer* renderer, const std::filesystem::path& fontRoot,
                                           std::string& error)
{
    std::map<Face, std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(fontRoot, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto name = it->path().filename().string();
        for (auto& [face, file] : kFontFiles)
            if (name == file && !files.contains(face)) files[face] = it->path();
    }
    if (!files.contains(Face::Bold) || !files.contains(Face::Regular)) {
        error = "no DejaVu font found under " + fontRoot.string() +
                ": install fonts-dejavu-core (scripts/setup.sh does)";
        return nullptr;
    }
    if (!files.contains(Face::Mono)) files[Face::Mono] = files[Face::Regular];
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return nullptr;
    }
    return std::unique_ptr<TextCache>(new TextCache(renderer, std::move(files)));
}

TextCache::~TextCache()
{
    for (auto& [key, t] : textures_)
        SDL_DestroyTexture(t.texture);
    for (auto& [key, font] : fonts_)
        TTF_CloseFont(font);
}

TTF_Font* TextCache::FontAt(Face face, int pixels)
{
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    auto& font = fonts_[{face, pixels}];
    if (!font) font = TTF_OpenFont(files_[face].c_str(), pixels);
    return font;
}

const TextCache::Texture* TextCache::Rendered(Face face, int pixels, int wrap, std::string_view text,
                                              SDL_Color color, bool shadow)
{
    // Colour and shadow are baked in: the software renderer copies a plain texture several
    // times faster than one it has to tint on the way.
    Key key{static_cast<int>(face),
            pixels,
            wrap,
            static_cast<std::uint32_t>(color.r) << 24 | static_cast<std::uint32_t>(color.g) << 16 |
                static_cast<std::uint32_t>(color.b) << 8 | color.a,
            shadow,
            std::string(text)};
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = FontAt(face, pixels);
    if (!font) return nullptr;
    const std::string& s = std::get<5>(key);
    auto render = [&](SDL_Color c) {
        return wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), c, static_cast<Uint32>(wrap))
                        : TTF_RenderUTF8_Blended(font, s.c_str(), c);
    };
    SDL_Surface* surface = render(color);
    if (!surface) return nullptr;
    if (shadow) {
        const int offset = std::max(1, pixels / 18);
        const SDL_Color dark{20, 12, 30, static_cast<Uint8>(color.a * 0.55f)};
        SDL_Surface* under = render(dark);
        SDL_Surface* both = under
                                ? SDL_CreateRGBSurfaceWithFormat(0, surface->w + offset, surface->h + offset,
                                                                 32, SDL_PIXELFORMAT_ARGB8888)
                                : nullptr;
        if (both) {
            SDL_FillRect(both, nullptr, 0);
            SDL_Rect at{offset, offset, under->w, under->h};
            SDL_SetSurfaceBlendMode(under, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(under, nullptr, both, &at);
            SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(surface, nullptr, both, nullptr);
            SDL_FreeSurface(surface);
            surface = both;
        }
        if (under) SDL_FreeSurface(under);
    }
    Texture t;
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    t.width = surface->w;
    t.height = surface->h;
    t.lastUsed = frame_;
    SDL_FreeSurface(surface);
    if (!t.texture) return nullptr;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    return &textures_.emplace(std::move(key), t).first->second;
}

Engine::Vec2 TextCache::Measure(const Painter& painter, std::string_view text, float pixelSize, Face face)
{
    const float scale = painter.viewport().scale;
    const int pixels = static_cast<int>(std::lround(pixelSize * scale));
    TTF_Font* font = FontAt(face, pixels);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) return {};
    return {static_cast<float>(w) / scale, static_cast<float>(h) / scale};
}

void TextCache::Draw(Painter& painter, std::string_view text, Engine::Rect rect, float pixelSize,
                     Engine::Color color, const TextStyle& style)
{
    if (text.empty() || color.a <= 0 || pixelSize <= 0) return;
    const float scale = painter.viewport().scale;
    int pixels = std::clamp(static_cast<int>(std::lround(pixelSize * scale)), kMinPixels, kMaxPixels);
    const int room = static_cast<int>(rect.width * scale);
    int wrap = 0;
    const bool multiline = text.find('\n') != std::string_view::npos;
    if (style.fit && room > 0) {
        TTF_Font* font = FontAt(style.face, pixels);
        int w = 0, h = 0;
        if (font && !multiline && TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) == 0 && w > room) {
            const float shrink = std::max(0.5f, static_cast<float>(room) / static_cast<float>(w));
            pixels = std::max(kMinPixels, static_cast<int>(static_cast<float>(pixels) * shrink));
            if (shrink <= 0.5f) wrap = room;
        }
    }
    if (multiline && room > 0) wrap = room;
    SDL_Color c = ToSdl(color);
    // Alpha in steps, so that a fading label does not make a texture per frame.
    c.a = static_cast<Uint8>(std::min(255, (c.a + 8) / 16 * 16));
    const Texture* t = Rendered(style.face, pixels, wrap, text, c, style.shadow);
    if (!t) return;

    painter.Flush();
    const Engine::Vec2 place = Placement(style.alignment);
    const Engine::Vec2 topLeft = painter.viewport().ToWindow({rect.x, rect.y});
    const SDL_FRect dest{
        std::round(topLeft.x + (rect.width * scale - static_cast<float>(t->width)) * place.x),
        std::round(topLeft.y + (rect.height * scale - static_cast<float>(t->height)) * place.y),
        static_cast<float>(t->width), static_cast<float>(t->height)};
    SDL_RenderCopyF(painter.renderer(), t->texture, nullptr, &dest);
}

void TextCache::EndFrame()
{
    ++frame_;
    if (frame_ % 30 != 0) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace FashionDuel::Play
