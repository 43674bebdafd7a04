/*
 * Checks the platform facade reached through Platform::Get(): it records opened addresses, passes
 * a quit request to the application, and starts from default facts with each new Application.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Platform.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(Platform, OpenUrlIsRecordedAndLogged)
{
    Application app;
    Platform::Get().OpenURL("https://play.example/store?id=1");
    // An empty address is logged as a problem but not added to the opened list, which therefore
    // keeps one entry.
    Platform::Get().OpenURL("");
    EXPECT_EQ(Platform::Get().openedUrls(), (std::vector<std::string>{"https://play.example/store?id=1"}));
    EXPECT_TRUE(app.Logger().Contains("OpenURL: https://play.example/store?id=1"));
    EXPECT_TRUE(app.Logger().Contains("no address given"));
}

TEST(Platform, QuitEndsTheApplicationAtTheEndOfTheFrame)
{
    Application app;
    int quits = 0;
    app.quitting().Subscribe([&] { ++quits; });
    Platform::Get().Quit();
    EXPECT_FALSE(app.hasQuit());
    app.Step();
    EXPECT_TRUE(app.hasQuit());
    EXPECT_EQ(quits, 1);
}

TEST(Platform, FactsBelongToOneApplication)
{
    {
        // Scoped so that this application is gone, with its changed facts, before the next one is
        // built.
        Application app;
        Platform::Get().internetReachability = NetworkReachability::NotReachable;
        Platform::Get().platform = RuntimePlatform::WindowsEditor;
        EXPECT_TRUE(Platform::Get().isEditor());
    }
    Application fresh;
    EXPECT_EQ(Platform::Get().internetReachability, NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(Platform::Get().isEditor());
}
