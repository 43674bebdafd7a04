/*
 * Tests the hidden corner button that turns logs on after five presses. The debugger component
 * places its button areas from the screen size, draws an invisible button and counts the presses
 * on it, and at the fifth it enables logs. It removes itself after ten seconds, and its count goes
 * with it. Taps are injected as input and need a frame each to be seen.
 */
#include "SdkTestSupport.h"
#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/MonetizationConstants.h"
#include "monetization/sdk/MonetizationDebugger.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"

#include <gtest/gtest.h>

using Monetization::Runtime::Sdk::MonetizationConstants;
using Monetization::Runtime::Utilities::MobileToast;
using Monetization::Runtime::Utilities::MonetizationDebugger;

namespace {
MonetizationDebugger& StartDebugger()
{
    return Engine::CreateGameObject("MonetizationDebugger").AddComponent<MonetizationDebugger>();
}

// Steps after every injected tap, so that each one is handled in a frame of its own and counted as
// a separate press.
void Tap(Engine::Application& app, Engine::Vec2 point, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        Engine::Input::Get().InjectTap(point);
        app.Step();
    }
}

constexpr Engine::Vec2 kBottomRightCorner{1070, 1910};
} // namespace

TEST(MonetizationDebugger, TheButtonsCoverTheScreenCornersItWasBuiltFor)
{
    struct Row
    {
        int w, h;
        Engine::Rect topMid, bottomLeft, bottomRight;
    };
    // Each area is a fifth of the width by a quarter of the height: 1080 / 5 = 216 and 1920 / 4 =
    // 480. The middle one starts at two fifths, 432, and the right one at 1080 - 216 = 864; the
    // bottom ones start at 1920 - 480 = 1440.
    const Row rows[] = {
        {1080, 1920, {432, 0, 216, 480}, {0, 1440, 216, 480}, {864, 1440, 216, 480}},
        {720, 1280, {288, 0, 144, 320}, {0, 960, 144, 320}, {576, 960, 144, 320}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.w);
        Engine::Application app;
        Engine::Screen::Get().width = row.w;
        Engine::Screen::Get().height = row.h;
        const auto& debugger = StartDebugger();
        EXPECT_EQ(debugger.topMid, row.topMid);
        EXPECT_EQ(debugger.bottomLeft, row.bottomLeft);
        EXPECT_EQ(debugger.bottomRight, row.bottomRight);
    }
}

TEST(MonetizationDebugger, FivePressesEnableLogsOnceWithOneToast)
{
    SdkTest::SdkApp sdk;
    auto& debugger = StartDebugger();
    sdk.app.Step();
    ASSERT_EQ(Engine::Gui::drawnButtons().size(), 1u);
    EXPECT_EQ(Engine::Gui::drawnButtons()[0].label, "Use Logs");
    EXPECT_EQ(Engine::Gui::drawnButtons()[0].color.a, 0) << "the button is invisible";

    // Taps elsewhere do not count, even on the other corners.
    Tap(sdk.app, {10, 1910});
    Tap(sdk.app, {540, 10});
    Tap(sdk.app, {540, 960});
    EXPECT_EQ(debugger.logsCount, 0);

    Tap(sdk.app, kBottomRightCorner, 4);
    EXPECT_FALSE(MonetizationConstants::UseLogs());
    EXPECT_TRUE(MobileToast::Shown().empty());
    Tap(sdk.app, kBottomRightCorner);
    EXPECT_TRUE(MonetizationConstants::UseLogs());
    Tap(sdk.app, kBottomRightCorner, 3);
    // Presses go on being counted after the fifth, 4 + 1 + 3 = 8, but only the fifth makes a
    // toast.
    EXPECT_EQ(debugger.logsCount, 8);
    ASSERT_EQ(MobileToast::Shown().size(), 1u);
    EXPECT_EQ(MobileToast::Shown()[0].message, "Logs Enabled");
}

TEST(MonetizationDebugger, ItLivesTenSecondsAndTheNextOneCountsFromZero)
{
    SdkTest::SdkApp sdk;
    // Held as a Ref because the component destroys itself during the test.
    Engine::Ref<MonetizationDebugger> first = &StartDebugger();
    Tap(sdk.app, kBottomRightCorner, 4);
    sdk.app.RunFor(9.8);
    EXPECT_TRUE(first);
    sdk.app.RunFor(0.3);
    EXPECT_FALSE(first) << "gone after ten seconds";
    // This would have been the fifth press, so logs staying off shows that the four earlier ones
    // no longer count.
    Tap(sdk.app, kBottomRightCorner); // nothing is there to press now
    EXPECT_FALSE(MonetizationConstants::UseLogs());

    auto& next = StartDebugger(); // the privacy-policy panel starts again
    Tap(sdk.app, kBottomRightCorner);
    EXPECT_EQ(next.logsCount, 1);
    EXPECT_FALSE(MonetizationConstants::UseLogs());
    Tap(sdk.app, kBottomRightCorner, 4);
    EXPECT_TRUE(MonetizationConstants::UseLogs());
}
