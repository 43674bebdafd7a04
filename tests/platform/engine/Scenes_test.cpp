/*
 * Loads, unloads and switches small registered scenes and checks when each change becomes visible.
 * The fixture registers three builders, which create their objects when their scene is loaded.
 * Except for LoadNow, a requested load takes effect while a frame is stepped, so the tests look at
 * the world both before and after Step. Probe writes to a log shared through a static pointer,
 * which shows the state of the world when Awake runs.
 */
#include "platform/engine/Application.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
// The builders add this component without passing it anything, so the log is reached through a
// static pointer, which must be set before a scene with a Probe loads.
class Probe : public Component
{
public:
    static inline std::vector<std::string>* log = nullptr;
    void Awake() override
    {
        // Every object of the scene exists by the time any Awake runs.
        log->push_back(gameObject().name() + (CurrentWorld().Find("last") ? ".awake-sees-last" : ".awake-alone"));
    }
};

struct SceneFixture : ::testing::Test
{
    // Declared before app and so destroyed after it, which keeps the static pointer valid while
    // the application shuts down.
    std::vector<std::string> log;
    Application app;
    void SetUp() override
    {
        Probe::log = &log;
        // The order here fixes the build indices: Splash 0, Gameplay 1, Event 2.
        app.Scenes().Register("Splash", [](Scene&) { CreateGameObject("splash"); });
        app.Scenes().Register("Gameplay", [](Scene&) {
            CreateGameObject("first").AddComponent<Probe>();
            CreateGameObject("last");
        });
        app.Scenes().Register("Event", [](Scene&) { CreateGameObject("event"); });
    }
};
} // namespace

TEST_F(SceneFixture, BuildIndicesFollowRegistrationAndLoadsHappenAtTheEndOfTheFrame)
{
    EXPECT_EQ(app.Scenes().sceneCountInBuildSettings(), 3);
    app.Scenes().LoadNow("Splash");
    ASSERT_TRUE(app.Scenes().LoadScene(1));
    // The request was accepted but the old scene stays whole until the frame is stepped.
    EXPECT_NE(CurrentWorld().Find("splash"), nullptr);
    app.Step();
    EXPECT_EQ(CurrentWorld().Find("splash"), nullptr);
    EXPECT_EQ(app.Scenes().GetActiveScene()->name, "Gameplay");
    EXPECT_EQ(app.Scenes().GetActiveScene()->buildIndex, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"first.awake-sees-last"}));
}

TEST_F(SceneFixture, UnknownScenesAreLoggedAndRefused)
{
    EXPECT_FALSE(app.Scenes().LoadScene("Nowhere"));
    EXPECT_FALSE(app.Scenes().LoadScene(7));
    EXPECT_EQ(app.Scenes().LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(app.Scenes().LoadNow("Nowhere"), nullptr);
    // The three requests by name count here; the one by index 7 does not mention the name.
    EXPECT_EQ(app.Logger().Count("Nowhere"), 3u);
}

TEST_F(SceneFixture, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesOnlyItsObjects)
{
    app.Scenes().LoadNow("Splash");
    app.Scenes().LoadScene("Event", LoadSceneMode::Additive);
    app.Step();
    EXPECT_EQ(app.Scenes().sceneCount(), 2);
    EXPECT_EQ(app.Scenes().GetActiveScene()->name, "Splash");
    EXPECT_NE(CurrentWorld().Find("event"), nullptr);
    auto op = app.Scenes().UnloadSceneAsync("Event");
    ASSERT_NE(op, nullptr);
    app.RunUntil([&] { return op->isDone(); }, 100);
    EXPECT_EQ(CurrentWorld().Find("event"), nullptr);
    EXPECT_NE(CurrentWorld().Find("splash"), nullptr);
}

TEST_F(SceneFixture, BackgroundLoadReportsProgressAndHoldsActivation)
{
    app.Scenes().LoadNow("Splash");
    auto op = app.Scenes().LoadSceneAsync("Gameplay");
    ASSERT_NE(op, nullptr);
    // Set before the first frame, so that the load cannot activate on its own.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 30; ++i) {
        app.Step();
        progress.push_back(op->progress());
    }
    // Equal neighbours count as sorted, so the progress may rest at 0.9 while activation is held.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(CurrentWorld().Find("splash"), nullptr);
    bool completed = false;
    // Subscribed before activation is allowed, so that the event in the next Step is seen.
    op->completed.Subscribe([&](AsyncOperation&) { completed = true; });
    op->allowSceneActivation = true;
    app.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(app.Scenes().GetActiveScene()->name, "Gameplay");
}

TEST_F(SceneFixture, SceneLoadedEventNamesTheSceneAndMode)
{
    std::vector<std::string> loaded;
    app.Scenes().sceneLoaded.Subscribe([&](Scene& s, LoadSceneMode m) {
        loaded.push_back(s.name + (m == LoadSceneMode::Single ? "/single" : "/additive"));
    });
    app.Scenes().LoadNow("Splash");
    app.Scenes().LoadScene("Event", LoadSceneMode::Additive);
    app.Step();
    EXPECT_EQ(loaded, (std::vector<std::string>{"Splash/single", "Event/additive"}));
}
