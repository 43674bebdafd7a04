/*
 * Checks immediate-mode buttons: a component draws them in OnGUI, and Gui::Button returns true in
 * the frame in which a tap hits its rectangle. Tests inject taps before a Step, then read the
 * panel's counters or the list of drawn buttons.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Input.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
/// A debug panel with two overlapping buttons, the first drawn in red.
class DebugPanel : public Component
{
public:
    int first = 0, second = 0;
    void OnGUI() override
    {
        Gui::color() = {1, 0, 0, 1};
        if (Gui::Button({0, 0, 200, 100}, "Show Interstitial")) ++first;
        // The color is shared state that holds for what is drawn after it; without this line the
        // second button would be red too.
        Gui::color() = {1, 1, 1, 1};
        if (Gui::Button({100, 0, 200, 100}, "Show Rewarded")) ++second;
    }
};
} // namespace

TEST(Gui, AButtonReportsTheTapsOfItsFrameAndTheFirstDrawnWins)
{
    Application app;
    auto& panel = CreateGameObject("panel").AddComponent<DebugPanel>();
    app.Step();
    // The first button spans x from 0 to 200 and the second from 100 to 300, so 150 lies in both
    // and 250 only in the second.
    Input::Get().InjectTap({150, 50}); // where both buttons lie
    Input::Get().InjectTap({250, 50}); // only the second
    app.Step();
    EXPECT_EQ(panel.first, 1);
    EXPECT_EQ(panel.second, 1);
    app.Step();
    EXPECT_EQ(panel.first, 1);
    EXPECT_EQ(panel.second, 1);
    Input::Get().InjectTap({500, 500});
    app.Step();
    EXPECT_EQ(panel.first + panel.second, 2);
}

TEST(Gui, DrawnButtonsAreKeptForTheWindowUntilTheNextFrame)
{
    Application app;
    CreateGameObject("panel").AddComponent<DebugPanel>();
    Input::Get().InjectTap({10, 10});
    app.Step();
    // Buttons are listed in drawing order, each with the color set when it was drawn.
    auto drawn = Gui::drawnButtons();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].label, "Show Interstitial");
    EXPECT_EQ(drawn[0].color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(drawn[0].pressed);
    EXPECT_EQ(drawn[1].rect, (Rect{100, 0, 200, 100}));
    EXPECT_FALSE(drawn[1].pressed);
    app.Step();
    EXPECT_EQ(Gui::drawnButtons().size(), 2u) << "redrawn, not piled up";
}
