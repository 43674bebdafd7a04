#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace FashionDuel::Play {

class Painter;

enum class Face
{
    Bold,
    Regular,
    Mono,
};

/// How a label is drawn inside its rectangle.
struct TextStyle
{
    Face face = Face::Bold;
    Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter;
    /// A soft dark copy underneath, so that labels read over the scene.
    bool shadow = true;
    /// Shrink (to half at most), then wrap, a text wider than its rectangle.
    bool fit = true;
};

/// The window's fonts (DejaVu from the system) and the textures of the texts drawn lately.
/// A text is rendered once in white and tinted when drawn; textures unused for a while are
/// dropped.
class TextCache
{
public:
    /// Finds the fonts under `fontRoot` (usually /usr/share/fonts); the reason in `error`
    /// when they are missing.
    static std::unique_ptr<TextCache> Open(SDL_Renderer* renderer, const std::filesystem::path& fontRoot,
                                           std::string& error);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    /// Draws `text` at `pixelSize` (device-screen pixels) inside `rect`.
    void Draw(Painter& painter, std::string_view text, Engine::Rect rect, float pixelSize,
              Engine::Color color, const TextStyle& style = {});
    /// The size a text takes, in device-screen pixels.
    Engine::Vec2 Measure(const Painter& painter, std::string_view text, float pixelSize, Face face);

    /// Ends a frame: drops textures not drawn for a while.
    void EndFrame();

private:
    struct Texture
    {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    using Key = std::tuple<int, int, int, std::uint32_t, bool, std::string>;

    TextCache(SDL_Renderer* renderer, std::map<Face, std::filesystem::path> files)
        : renderer_(renderer), files_(std::move(files))
    {}
    TTF_Font* FontAt(Face face, int pixels);
    const Texture* Rendered(Face face, int pixels, int wrap, std::string_view text, SDL_Color color,
                            bool shadow);

    SDL_Renderer* renderer_;
    std::map<Face, std::filesystem::path> files_;
    std::map<std::pair<Face, int>, TTF_Font*> fonts_;
    std::map<Key, Texture> textures_;
    std::uint64_t frame_ = 0;
};

} // namespace FashionDuel::Play
