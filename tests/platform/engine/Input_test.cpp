/*
 * Checks when input becomes visible to game code. Injected keys and taps wait for the next frame
 * and last for that one alone, while a touch count set by hand stays until it is changed. A probe
 * component records the input in each Update, and the tests compare its records by frame.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Engine;

namespace {
/// What game code sees of the input in each Update.
class InputProbe : public Component
{
public:
    struct Seen
    {
        bool back;
        bool click;
        std::size_t taps;
        int touches;
    };
    std::vector<Seen> frames;
    void Update() override
    {
        Input& input = Input::Get();
        // One record is added per Update, so frames[0] belongs to the first frame after the probe
        // was created.
        frames.push_back({input.GetKeyDown(KeyCode::Escape), input.GetMouseButtonDown(0), input.taps().size(),
                          input.touchCount()});
    }
};
} // namespace

TEST(Input, InjectedInputShowsForExactlyTheNextFrame)
{
    Application app;
    auto& probe = CreateGameObject("probe").AddComponent<InputProbe>();
    app.Step();
    Input::Get().PressKey(KeyCode::Escape);
    Input::Get().InjectTap({10, 20});
    Input::Get().InjectTap({30, 40});
    EXPECT_FALSE(Input::Get().GetKeyDown(KeyCode::Escape)) << "not before the next frame";
    // Together with the Step above this makes three records: before the input, with it, and after
    // it.
    app.RunFrames(2);
    ASSERT_EQ(probe.frames.size(), 3u);
    EXPECT_TRUE(probe.frames[1].back);
    // A tap also reads as a press of mouse button 0, and the two taps count as two touches.
    EXPECT_TRUE(probe.frames[1].click);
    EXPECT_EQ(probe.frames[1].taps, 2u);
    EXPECT_EQ(probe.frames[1].touches, 2);
    EXPECT_FALSE(probe.frames[2].back);
    EXPECT_FALSE(probe.frames[2].click);
    EXPECT_EQ(probe.frames[2].touches, 0);
    EXPECT_EQ(Input::Get().mousePosition(), (Vec2{30, 40})) << "the pointer stays where the last tap was";
    EXPECT_FALSE(Input::Get().GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::Get().GetMouseButtonDown(1));
}

TEST(Input, InputInjectedDuringAFrameShowsInTheNextOne)
{
    Application app;
    auto& probe = CreateGameObject("probe").AddComponent<InputProbe>();
    struct Presser : Component
    {
        int frame = 0;
        void Update() override
        {
            // True only in the first Update, so the key is pressed while frame 0 is running and
            // must appear in frames[1].
            if (++frame == 1) Input::Get().PressKey(KeyCode::Escape);
        }
    };
    CreateGameObject("bot").AddComponent<Presser>();
    app.RunFrames(3);
    ASSERT_EQ(probe.frames.size(), 3u);
    EXPECT_FALSE(probe.frames[0].back);
    EXPECT_TRUE(probe.frames[1].back);
    EXPECT_FALSE(probe.frames[2].back);
}

TEST(Input, HeldTouchesLastUntilReleased)
{
    Application app;
    // Unlike an injected tap, this count is not cleared when a frame ends.
    Input::Get().SetTouchCount(1);
    app.RunFrames(3);
    EXPECT_EQ(Input::Get().touchCount(), 1);
    Input::Get().SetTouchCount(0);
    // No frame runs in between: releasing the touches shows at once.
    EXPECT_EQ(Input::Get().touchCount(), 0);
}
