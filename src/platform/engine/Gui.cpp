#include "platform/engine/Gui.h"

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScopedTick.h"

namespace Engine {

namespace {
struct GuiState
{
    Color color;
    std::vector<GuiButton> drawn;
    /// Taps of the current frame that a button took already.
    std::vector<bool> used;
    ScopedTick tick{Application::Phase::Input, [this] {
                        drawn.clear();
                        used.clear();
                    }};
};

GuiState& State()
{
    return Application::Current().Context<GuiState>();
}
} // namespace

bool Gui::Button(Rect screenRect, std::string_view label)
{
    GuiState& state = State();
    const auto& taps = Input::Get().taps();
    state.used.resize(taps.size(), false);
    bool pressed = false;
    for (std::size_t i = 0; i < taps.size() && !pressed; ++i)
        if (!state.used[i] && screenRect.Contains(taps[i])) state.used[i] = pressed = true;
    state.drawn.push_back({screenRect, std::string(label), state.color, pressed});
    return pressed;
}

Color& Gui::color()
{
    return State().color;
}

const std::vector<GuiButton>& Gui::drawnButtons()
{
    return State().drawn;
}

} // namespace Engine
