#pragma once

#include "play/WindowOptions.h"

#include "platform/engine/Input.h"
#include "play/Viewport.h"
#include "play/window/Painter.h"
#include "play/window/Png.h"
#include "play/window/TextCache.h"

#include <SDL.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace FashionDuel::Play {

/// What the person at the window did since the last frame, in device-screen terms.
struct WindowEvents
{
    bool close = false;
    bool toggleOverlay = false;
    /// Window pixels clicked on the device screen (clicks on the bars beside it are dropped).
    std::vector<SDL_Point> clicks;
    std::vector<Engine::KeyCode> keys;
    /// Text typed, UTF-8, as the keyboard's layout and input method made it.
    std::string text;
    std::optional<bool> focus;
    std::optional<bool> paused;
};

/// The desktop window: a portrait, resizable SDL window with its renderer, fonts and the
/// mapping between window pixels and the device screen. A mouse click is a touch at the
/// screen point under it; Escape is the back key.
class Window
{
public:
    static constexpr const char* kTitle = "FashionDuel";

    /// Opens the window for a device screen of `screen` pixels; null with the reason in
    /// `error` when there is no display, renderer or font.
    static std::unique_ptr<Window> Open(Engine::Vec2 screen, std::optional<WindowSize> size, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowEvents Poll();
    /// Fits the device screen into the window as it is now and clears it.
    void BeginFrame();
    /// The picture drawn so far this frame (before Present).
    std::optional<Picture> Capture();
    void Present();

    /// The window pixel a click at a screen point would be made at, and the screen point a
    /// click at that pixel lands on: the round trip every click takes.
    SDL_Point PixelAt(Engine::Vec2 screenPoint) const;
    Engine::Vec2 ScreenAt(SDL_Point pixel) const;

    Painter& painter() { return painter_; }
    TextCache& text() { return *text_; }
    const Viewport& viewport() const { return viewport_; }
    std::string rendererName() const;
    Engine::Vec2 size() const;

private:
    Window(SDL_Window* window, SDL_Renderer* renderer, Engine::Vec2 screen);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    Engine::Vec2 screen_;
    Painter painter_;
    std::unique_ptr<TextCache> text_;
    Viewport viewport_;
    /// Drawing pixels per window coordinate (above 1 on high-density displays).
    float pixelRatio_ = 1;
    bool software_ = false;
};

} // namespace FashionDuel::Play
