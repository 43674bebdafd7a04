#include "play/window/Window.h"

#include <algorithm>
#include <cmath>

namespace FashionDuel::Play {

namespace {
constexpr int kPreferredHeight = 960;
constexpr const char* kFontRoot = "/usr/share/fonts";
} // namespace

std::unique_ptr<Window> Window::Open(Engine::Vec2 screen, std::optional<WindowSize> size, std::string& error)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The first click on a window that is not focused still counts as a tap.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The software renderer hands its picture straight to the window, not through a GL
    // texture (which under a virtual display is one more software rasteriser).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Measured under a virtual display, one level of the best bot: 2.2 ms of CPU a frame with
    // the software renderer, 11.4 ms with SDL's default OpenGL one, for the same picture.
    // SDL_RENDER_DRIVER still chooses another.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        error = "cannot open a window: no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window (is DISPLAY set?): ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drawing nowhere; that is only wanted when asked for.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error = "cannot open a window: no display could be reached";
        SDL_Quit();
        return nullptr;
    }
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    int height = std::max(kMinWindowHeight, std::min(kPreferredHeight, usable.h - 40));
    int width = static_cast<int>(std::lround(static_cast<float>(height) * screen.x / screen.y));
    if (size) {
        width = size->width;
        height = size->height;
    }
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    // Whatever SDL_RENDER_DRIVER asks for, else the best the machine has.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Typing reaches the name field as text, whatever the keyboard's layout.
    SDL_StartTextInput();
    std::unique_ptr<Window> w(new Window(window, renderer, screen));
    w->software_ = w->rendererName() == "software";
    w->text_ = TextCache::Open(renderer, kFontRoot, error);
    if (!w->text_) return nullptr;
    w->BeginFrame();
    return w;
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, Engine::Vec2 screen)
    : window_(window), renderer_(renderer), screen_(screen), painter_(renderer)
{}

Window::~Window()
{
    text_.reset();
    TTF_Quit();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

std::string Window::rendererName() const
{
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
}

Engine::Vec2 Window::size() const
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::BeginFrame()
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Engine::Vec2 output = size();
    pixelRatio_ = ww > 0 ? output.x / static_cast<float>(ww) : 1;
    viewport_ = Viewport::Fit(output, screen_);
    painter_.SetViewport(viewport_);
    // The software renderer draws into the window's surface, which is then ours to fill
    // too (it is remade when the window is resized).
    painter_.SetTarget(software_ ? SDL_GetWindowSurface(window_) : nullptr);
    // The scene paints the whole device screen; only bars beside it need clearing.
    const bool bars = viewport_.offset.x >= 0.5f || viewport_.offset.y >= 0.5f;
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (bars) painter_.Clear({0.05f, 0.03f, 0.08f, 1});
    // Nothing is drawn on the bars.
    painter_.ClipTo(nullptr);
}

SDL_Point Window::PixelAt(Engine::Vec2 screenPoint) const
{
    const Engine::Vec2 w = viewport_.ToWindow(screenPoint) * (1 / pixelRatio_);
    return {static_cast<int>(std::floor(w.x)), static_cast<int>(std::floor(w.y))};
}

Engine::Vec2 Window::ScreenAt(SDL_Point pixel) const
{
    const Engine::Vec2 drawn{(static_cast<float>(pixel.x) + 0.5f) * pixelRatio_,
                             (static_cast<float>(pixel.y) + 0.5f) * pixelRatio_};
    return viewport_.ToScreen(drawn);
}

WindowEvents Window::Poll()
{
    WindowEvents events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            events.close = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                events.close = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                events.focus = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                events.focus = false;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                events.paused = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
                events.paused = false;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                const SDL_Point pixel{e.button.x, e.button.y};
                if (viewport_.OnScreen(ScreenAt(pixel))) events.clicks.push_back(pixel);
            }
            break;
        case SDL_TEXTINPUT:
            events.text += e.text.text;
            break;
        case SDL_KEYDOWN:
            // A held Backspace goes on deleting, as in any text field.
            if (e.key.repeat && e.key.keysym.sym != SDLK_BACKSPACE) break;
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                events.keys.push_back(Engine::KeyCode::Escape);
                break;
            case SDLK_SPACE:
                events.keys.push_back(Engine::KeyCode::Space);
                break;
            case SDLK_RETURN:
                events.keys.push_back(Engine::KeyCode::Return);
                break;
            case SDLK_BACKSPACE:
                events.keys.push_back(Engine::KeyCode::Backspace);
                break;
            case SDLK_F1:
                events.toggleOverlay = true;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return events;
}

std::optional<Picture> Window::Capture()
{
    painter_.Flush();
    const Engine::Vec2 s = size();
    Picture p;
    p.width = static_cast<int>(s.x);
    p.height = static_cast<int>(s.y);
    p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, p.rgba.data(), p.width * 4) != 0)
        return std::nullopt;
    for (std::size_t i = 3; i < p.rgba.size(); i += 4)
        p.rgba[i] = 255;
    return p;
}

void Window::Present()
{
    painter_.Flush();
    SDL_RenderPresent(renderer_);
    text_->EndFrame();
}

} // namespace FashionDuel::Play
