/*
 * Drives an Application one stretch of frames at a time and checks when coroutine steps and
 * delayed calls run, and what stops them. Runner's routines leave traces in its log or in counters
 * owned by the test, and the test compares these after Step, RunFrames or RunFor. Starting a
 * routine runs it at once up to its first wait, so a counter is already at 1 before a frame is
 * stepped. Each test builds its Application first, since CreateGameObject is called without being
 * handed one.
 */
#include "platform/engine/Application.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
// The counters come in by reference and the suspended coroutine keeps that reference, so a test
// must keep its counter alive as long as the routine may resume.
class Runner : public Component
{
public:
    std::vector<std::string> log;
    Routine Steps()
    {
        log.push_back("begin");
        co_await NextFrame{};
        log.push_back("frame");
        co_await WaitForSeconds{1.0f};
        log.push_back("game-second");
        co_await WaitForSecondsRealtime{1.0f};
        log.push_back("real-second");
    }
    Routine Child(int& counter)
    {
        co_await WaitForSeconds{0.5f};
        ++counter;
    }
    // Awaiting a Child suspends this routine until the child ends, so the two half-second waits
    // run one after the other and take a full second.
    Routine Parent(int& counter)
    {
        co_await Child(counter);
        co_await Child(counter);
        log.push_back("children-done");
    }
    // Counts before it waits: n frames after the start, ticks is n + 1.
    Routine Forever(int& ticks)
    {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine Throws()
    {
        // The wait moves the throw into a later frame, so it does not come out of StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

// Runs frames until the log holds the given entry, then returns the real time of that moment.
// Subtracting an earlier reading gives the length of the wait before the entry.
double ResumeTimeOf(Application& app, Runner& r, const std::string& what)
{
    app.RunUntil([&] { return std::find(r.log.begin(), r.log.end(), what) != r.log.end(); }, 10000);
    return app.Time().realtime();
}
} // namespace

TEST(Routines, RunToTheFirstWaitAtOnceThenFollowTheirClocks)
{
    Application app;
    auto& r = CreateGameObject("r").AddComponent<Runner>();
    // The slow scale tells the two clocks apart, as a wait on the wrong one would be off by a
    // factor of four.
    app.Time().SetTimeScale(0.25f);
    r.StartRoutine(r.Steps());
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin"}));
    app.Step();
    EXPECT_EQ(r.log.back(), "frame");
    // Waits end on a frame boundary and a frame lasts 1/60 s, about 0.0167, so the tolerance of
    // 0.02 allows for one frame.
    double t0 = app.Time().realtime();
    // One game second at a quarter speed takes four real seconds.
    EXPECT_NEAR(ResumeTimeOf(app, r, "game-second") - t0, 4.0, 0.02);
    double t1 = app.Time().realtime();
    EXPECT_NEAR(ResumeTimeOf(app, r, "real-second") - t1, 1.0, 0.02);
}

TEST(Routines, WaitUntilAndNestedRoutines)
{
    Application app;
    auto& r = CreateGameObject("r").AddComponent<Runner>();
    int counter = 0;
    r.StartRoutine(r.Parent(counter));
    // The first child ends at 0.5 s and the second at about 1.0 s, so the checks at 0.55 and 1.1
    // fall after one and after both.
    app.RunFor(0.55);
    EXPECT_EQ(counter, 1);
    app.RunFor(0.55);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"children-done"}));

    bool flag = false;
    bool passed = false;
    // A coroutine lambda's captures live in the closure, not in the coroutine's own frame, so the
    // closure needs a name that outlives the routine.
    auto waiter = [&]() -> Routine {
        co_await WaitUntil{[&] { return flag; }};
        passed = true;
    };
    r.StartRoutine(waiter());
    app.RunFrames(5);
    EXPECT_FALSE(passed);
    flag = true;
    app.Step();
    EXPECT_TRUE(passed);
}

TEST(Routines, StopWithTheirComponentOrObjectAndOnRequest)
{
    Application app;
    auto& o = CreateGameObject("r");
    auto& r = o.AddComponent<Runner>();
    int a = 0, b = 0;
    auto ha = r.StartRoutine(r.Forever(a));
    r.StartRoutine(r.Forever(b));
    app.RunFrames(2);
    // One tick at the start and one for each of two frames.
    EXPECT_EQ(a, 3);
    r.StopRoutine(ha);
    EXPECT_FALSE(app.Routines().IsRunning(ha));
    app.RunFrames(2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    o.SetActive(false);
    app.RunFrames(2);
    EXPECT_EQ(b, 5) << "deactivating the object stops its routines";
    o.SetActive(true);
    int c = 0;
    // This brings c to 1 at once; the destruction then leaves no later frame for it.
    r.StartRoutine(r.Forever(c));
    Destroy(&o);
    app.RunFrames(3);
    EXPECT_EQ(c, 1) << "not even in the frame that ends with the destruction";
    EXPECT_EQ(app.Routines().RunningCount(), 0u);
}

TEST(Routines, SceneOwnedRoutinesStopWhenTheSceneUnloads)
{
    Application app;
    app.Scenes().Register("A", [](Scene&) {});
    app.Scenes().Register("B", [](Scene&) {});
    Scene* a = app.Scenes().LoadNow("A");
    int ticks = 0;
    auto forever = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    // The owner has a null first member and the scene's handle, which ties the routine to scene A
    // and to no component.
    app.Routines().Start(forever(), {nullptr, a->handle});
    // The switch waits for the end of the frame, so the routine still gets one tick in the first
    // of the three frames.
    app.Scenes().LoadScene("B");
    app.RunFrames(3);
    EXPECT_EQ(ticks, 2) << "it ran once at start and once in the frame of the load";
}

TEST(Routines, AnExceptionEndsOnlyThatRoutine)
{
    Application app;
    auto& r = CreateGameObject("r").AddComponent<Runner>();
    int ticks = 0;
    r.StartRoutine(r.Throws());
    r.StartRoutine(r.Forever(ticks));
    app.RunFrames(3);
    // One tick at the start plus three frames: the failing neighbour cost this routine nothing.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(app.Logger().Contains("boom"));
}

TEST(Routines, DelayedCallsByNameCountGameTimeAndDieWithTheirComponent)
{
    Application app;
    auto& o = CreateGameObject("r");
    auto& r = o.AddComponent<Runner>();
    int once = 0, repeated = 0;
    r.Invoke("Once", 1.0f, [&] { ++once; });
    r.InvokeRepeating("Tick", 0.5f, 0.5f, [&] { ++repeated; });
    EXPECT_TRUE(r.IsInvoking("Once"));
    app.Time().SetTimeScale(0.5f);
    // At half speed 1.9 real seconds are 0.95 game seconds, just short of "Once"; another 0.2
    // makes 1.05. By then "Tick" has run at 0.5 and 1.0.
    app.RunFor(1.9);
    EXPECT_EQ(once, 0);
    app.RunFor(0.2);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(r.IsInvoking("Once"));
    EXPECT_EQ(repeated, 2);
    r.CancelInvoke("Tick");
    // This would pass the marks at 1.5 and 2.0 game seconds, had the repetition not been
    // cancelled.
    app.RunFor(2);
    EXPECT_EQ(repeated, 2);
    r.Invoke("Late", 0.1f, [&] { ++once; });
    Destroy(&o);
    app.RunFor(1);
    EXPECT_EQ(once, 1);
}

TEST(Routines, DelayedCallsOutliveDeactivationButRoutinesDoNot)
{
    Application app;
    auto& o = CreateGameObject("r");
    auto& r = o.AddComponent<Runner>();
    int calls = 0, ticks = 0;
    r.Invoke("Later", 0.5f, [&] { ++calls; });
    r.StartRoutine(r.Forever(ticks));
    o.SetActive(false);
    r.SetEnabled(false);
    app.RunFor(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ticks, 1);
    // With no delay the calls fall due at 0 and 0.5 s, so 0.51 s adds two to the one before.
    r.InvokeRepeating("Tick", 0, 0.5f, [&] { ++calls; });
    r.StopAllRoutines();
    app.RunFor(0.51);
    EXPECT_EQ(calls, 3) << "stopping routines leaves delayed calls alone";
}

namespace {
/// Destroys a target from its Update, which runs before the frame's routines and calls.
class Destroyer : public Component
{
public:
    Object* target = nullptr;
    void Update() override
    {
        // The exchange clears target first, so later frames do not destroy it again.
        if (target) Destroy(std::exchange(target, nullptr));
    }
};
} // namespace

TEST(Routines, NothingOfADestroyedComponentRunsInTheFrameOfItsDestruction)
{
    for (bool wholeObject : {false, true}) {
        SCOPED_TRACE(wholeObject ? "its object's parent destroyed" : "the component destroyed");
        Application app;
        auto& parent = CreateGameObject("parent");
        auto& o = CreateGameObject("r", &parent);
        auto& r = o.AddComponent<Runner>();
        auto& d = CreateGameObject("d").AddComponent<Destroyer>();
        app.Step();
        int calls = 0, ticks = 0;
        // Zero delays make both calls due in the very frame in which the Destroyer acts.
        r.Invoke("Now", 0, [&] { ++calls; });
        r.InvokeRepeating("Tick", 0, 0.01f, [&] { ++calls; });
        r.StartRoutine(r.Forever(ticks));
        // The cast gives both branches of the conditional one type, Object*.
        d.target = wholeObject ? static_cast<Object*>(&parent) : &r;
        app.RunFrames(3);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(ticks, 1) << "only the part before its first wait, when it started";
    }
}
