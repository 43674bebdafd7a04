/*
 * Checks that sixty stepped frames count as one second of virtual time.
 */
#include "platform/engine/Application.h"

#include <gtest/gtest.h>

TEST(Smoke, FramesAdvanceTheVirtualClock)
{
    Engine::Application app;
    app.RunFrames(60);
    EXPECT_EQ(app.Time().frameCount(), 60);
    EXPECT_NEAR(app.Time().realtimeSinceStartup(), 1.0, 1e-9);
}
