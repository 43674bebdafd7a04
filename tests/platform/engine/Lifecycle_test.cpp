#include "platform/engine/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

/// Records every hook it sees into a shared journal, prefixed with its name.
class Recorder : public Component
{
public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Add(f ? "Focus" : "Blur"); }
    void OnApplicationPause(bool p) override { Add(p ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Add("Quit"); }

private:
    void Add(const char* what) { log_->push_back(gameObject().name() + "." + what); }
    std::vector<std::string>* log_;
};

class NoUpdate : public Component
{
};

} // namespace

TEST(Lifecycle, HooksRunInTheEngineOrder)
{
    std::vector<std::string> log; // outlives the application, whose teardown still logs
    Application app;
    auto& o = CreateGameObject("a");
    o.AddComponent<Recorder>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    app.Step();
    app.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
    log.clear();
    o.SetActive(false);
    app.Step();
    o.SetActive(true);
    Destroy(&o);
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    app.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, InactiveObjectsWakeOnFirstActivationAndDisabledComponentsDoNotStart)
{
    std::vector<std::string> log; // outlives the application, whose teardown still logs
    Application app;
    auto& o = CreateGameObject("a");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>(&log);
    app.Step();
    EXPECT_TRUE(log.empty());
    r.SetEnabled(false);
    o.SetActive(true);
    app.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake"}));
    r.SetEnabled(true);
    app.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST(Lifecycle, DeactivatingAParentDisablesTheSubtreeButNotInactiveChildren)
{
    std::vector<std::string> log; // outlives the application, whose teardown still logs
    Application app;
    auto& parent = CreateGameObject("p");
    auto& child = CreateGameObject("c", &parent);
    auto& off = CreateGameObject("off", &parent);
    off.SetActive(false);
    parent.AddComponent<Recorder>(&log);
    child.AddComponent<Recorder>(&log);
    off.AddComponent<Recorder>(&log);
    log.clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
}

TEST(Lifecycle, ApplicationNoticesReachActiveComponents)
{
    std::vector<std::string> log; // outlives the application, whose teardown still logs
    Application app;
    CreateGameObject("a").AddComponent<Recorder>(&log);
    auto& sleeping = CreateGameObject("b");
    sleeping.AddComponent<Recorder>(&log);
    sleeping.SetActive(false);
    log.clear();
    app.SetFocus(false);
    app.SetPaused(true);
    app.SetPaused(false);
    app.Quit();
    app.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Blur", "a.Pause", "a.Resume", "a.Start", "a.Update", "a.Quit"}));
    EXPECT_TRUE(app.hasQuit());
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadAbsent)
{
    Application app;
    auto& o = CreateGameObject("a");
    auto& child = CreateGameObject("child", &o);
    Ref<GameObject> ref(&o);
    Ref<GameObject> childRef(&child);
    Ref<NoUpdate> compRef(&o.AddComponent<NoUpdate>());
    Destroy(&o);
    EXPECT_TRUE(ref);
    EXPECT_EQ(CurrentWorld().Find("a"), nullptr) << "an object queued for destruction is no longer found";
    app.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(CurrentWorld().ObjectCount(), 0u);
}

TEST(Lifecycle, DestroyingAComponentKeepsItsObject)
{
    std::vector<std::string> log; // outlives the application, whose teardown still logs
    Application app;
    auto& o = CreateGameObject("a");
    auto& r = o.AddComponent<Recorder>(&log);
    Destroy(&r);
    app.Step();
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(log.back(), "a.OnDestroy");
    EXPECT_EQ(CurrentWorld().ObjectCount(), 1u);
}

TEST(Lifecycle, DelayedDestroyCountsGameTime)
{
    Application app;
    auto& o = CreateGameObject("a");
    Ref<GameObject> ref(&o);
    Destroy(&o, 1.0f);
    app.Time().SetTimeScale(0.5f);
    app.RunFor(1.5);
    EXPECT_TRUE(ref);
    app.RunFor(0.6);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, ComponentsWithoutUpdateLeaveTheTickList)
{
    // Not observable from outside except by cost; check that a no-update component
    // neither breaks ticking of others nor is resurrected.
    std::vector<std::string> log; // outlives the application, whose teardown still logs
    Application app;
    auto& o = CreateGameObject("a");
    o.AddComponent<NoUpdate>();
    o.AddComponent<Recorder>(&log);
    app.RunFrames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.Update"), 3);
}
