#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/ContentPack.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace Engine;
using nlohmann::json;

namespace {
Application::Options TenthSecondFrames()
{
    Application::Options options;
    options.step = 0.1;
    return options;
}

/// A contestant's machine: walking on a bool, a push on a trigger with its hit moment,
/// an integer-picked finishing move and a hit reaction from any state.
const json kContestant = json::parse(R"({
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Walk", "length": 1, "loop": true, "events": [{"time": 0.25, "name": "step"}]},
    {"name": "Push", "length": 1, "events": [{"time": 0.43, "name": "hit"}]},
    {"name": "Move2", "length": 1},
    {"name": "Hitted", "length": 0.5}
  ],
  "transitions": [
    {"from": "Any", "to": "Hitted", "conditions": [{"trigger": "Hitted"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"bool": "catWalk", "value": true}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"bool": "catWalk", "value": false}]},
    {"from": "Idle", "to": "Push", "conditions": [{"trigger": "Push"}]},
    {"from": "Idle", "to": "Move2", "conditions": [{"int": "actionAnimation", "equals": 2}, {"bool": "actionSelected"}]},
    {"from": "Push", "to": "Idle", "exitTime": 1},
    {"from": "Hitted", "to": "Idle", "exitTime": 1}
  ]
})");

Animator& MakeAnimator(const json& controller = kContestant)
{
    auto& animator = CreateGameObject("model").AddComponent<Animator>();
    animator.SetController(
        std::make_shared<const AnimatorController>(AnimatorController::FromJson(controller, "test")));
    return animator;
}
} // namespace

TEST(Animator, TransitionsFollowBoolsIntegersAndTriggers)
{
    Application app(TenthSecondFrames());
    Animator& a = MakeAnimator();
    EXPECT_EQ(a.currentState(), "Idle");
    a.SetBool("catWalk", true);
    app.Step();
    EXPECT_EQ(a.currentState(), "Walk");
    a.SetBool("catWalk", false);
    app.Step();
    EXPECT_EQ(a.currentState(), "Idle");

    a.SetInteger("actionAnimation", 2);
    app.Step();
    EXPECT_EQ(a.currentState(), "Idle") << "every condition of a transition must hold";
    a.SetBool("actionSelected", true);
    app.Step();
    EXPECT_EQ(a.currentState(), "Move2");
}

TEST(Animator, TriggersStayUntilConsumedOrReset)
{
    Application app(TenthSecondFrames());
    Animator& a = MakeAnimator();
    a.SetBool("catWalk", true);
    app.Step();
    a.SetTrigger("Push"); // Walk has no transition on it: it waits
    app.RunFrames(3);
    EXPECT_TRUE(a.IsTriggerSet("Push"));
    a.SetBool("catWalk", false);
    app.Step(); // back to Idle
    app.Step(); // the waiting trigger is taken now, and consumed
    EXPECT_EQ(a.currentState(), "Push");
    EXPECT_FALSE(a.IsTriggerSet("Push"));

    app.RunFrames(12); // Push ends by exit time, back in Idle
    ASSERT_EQ(a.currentState(), "Idle");
    a.SetTrigger("Push");
    a.ResetTrigger("Push");
    app.Step();
    EXPECT_EQ(a.currentState(), "Idle");
}

TEST(Animator, AnyStateTransitionsInterruptButDoNotReenter)
{
    Application app(TenthSecondFrames());
    Animator& a = MakeAnimator();
    a.SetBool("catWalk", true);
    app.Step();
    a.SetTrigger("Hitted");
    app.Step();
    EXPECT_EQ(a.currentState(), "Hitted");
    a.SetTrigger("Hitted");
    app.Step();
    EXPECT_EQ(a.currentState(), "Hitted");
    EXPECT_GT(a.stateTime(), 0.1f) << "the hit reaction was not restarted";
}

TEST(Animator, EventsFireOnceAsTheStateTimePassesThem)
{
    Application app(TenthSecondFrames());
    Animator& a = MakeAnimator();
    std::vector<double> hits;
    a.OnAnimationEvent("hit", [&] { hits.push_back(app.Time().time()); });
    a.SetTrigger("Push");
    app.RunFrames(20);
    ASSERT_EQ(hits.size(), 1u);
    // Push is entered in frame 1 and passes 0.43 s of its time in frame 5, at game time 0.5.
    EXPECT_NEAR(hits[0], 0.5, 1e-9);
}

TEST(Animator, EventTimingScalesWithSpeedAndTimeScale)
{
    struct Case
    {
        float speed, timeScale;
        int frame; // the frame in which "hit" fires, counting from 1
    } cases[] = {{1, 1, 5}, {2, 1, 3}, {1, 0.5f, 9}, {0.5f, 2, 5}};
    for (auto c : cases) {
        Application app(TenthSecondFrames());
        Animator& a = MakeAnimator();
        a.speed = c.speed;
        SetTimeScale(c.timeScale);
        std::int64_t firedAt = -1;
        a.OnAnimationEvent("hit", [&] { firedAt = app.Time().frameCount(); });
        a.SetTrigger("Push");
        app.RunFrames(30);
        EXPECT_EQ(firedAt, c.frame) << "speed " << c.speed << ", time scale " << c.timeScale;
    }
}

TEST(Animator, LoopingStatesFireEachCycleAndPlayRestarts)
{
    Application app(TenthSecondFrames());
    Animator& a = MakeAnimator();
    int steps = 0;
    a.OnAnimationEvent("step", [&] { ++steps; });
    a.SetBool("catWalk", true);
    a.Play("Walk");
    app.RunFrames(25); // 2.5 s of a 1 s loop with its event at 0.25 s
    EXPECT_EQ(steps, 3);
    a.Play("Walk");
    app.RunFrames(3);
    EXPECT_EQ(steps, 4);
}

TEST(Animator, AHandlerThatChangesStateEndsTheOldStatesEvents)
{
    Application app(TenthSecondFrames());
    json machine = kContestant;
    machine["states"][2]["events"].push_back({{"time", 0.44}, {"name", "after"}}); // same frame as "hit"
    Animator& a = MakeAnimator(machine);
    std::vector<std::string> seen;
    a.animationEvent.Subscribe([&](const std::string& name) { seen.push_back(name); });
    a.OnAnimationEvent("hit", [&] { a.Play("Idle"); });
    a.SetTrigger("Push");
    app.RunFrames(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"hit"}));
    EXPECT_EQ(a.currentState(), "Idle");
}

TEST(Animator, DisabledOrInactiveAnimatorsStandStill)
{
    Application app(TenthSecondFrames());
    Animator& a = MakeAnimator();
    int hits = 0;
    a.OnAnimationEvent("hit", [&] { ++hits; });
    a.Play("Push");
    a.SetEnabled(false);
    app.RunFrames(10);
    a.SetEnabled(true);
    a.gameObject().SetActive(false);
    app.RunFrames(10);
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(a.stateTime(), 0);
    a.gameObject().SetActive(true);
    app.RunFrames(5);
    EXPECT_EQ(hits, 1);
}

TEST(Animator, WithoutAControllerItIsAParameterStore)
{
    Application app;
    auto& a = CreateGameObject("plain").AddComponent<Animator>();
    a.SetInteger("actionAnimation", 2);
    a.SetTrigger("Push");
    a.Play("Armature_hi_start");
    app.RunFrames(5);
    EXPECT_EQ(a.GetInteger("actionAnimation"), 2);
    EXPECT_TRUE(a.IsTriggerSet("Push"));
    EXPECT_EQ(a.currentState(), "Armature_hi_start");
    EXPECT_FALSE(a.GetBool("never set"));
}

TEST(Animator, ControllersComeByNameFromTheRegistryOrTheContentPack)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "Animators");
    std::ofstream(dir / "Animators/ai_controller.json") << R"({"states": [{"name": "AiIdle"}]})";
    std::ofstream(dir / "Animators/broken.json") << R"({"states": [{"name": "X", "length": "long"}]})";
    Application::Options options;
    options.contentDir = dir.Path();
    Application app(options);
    auto& a = CreateGameObject("ai").AddComponent<Animator>();

    EXPECT_TRUE(a.SetController("ai_controller"));
    EXPECT_EQ(a.currentState(), "AiIdle");
    AnimatorControllers::Get().Register("custom", AnimatorController::FromJson(kContestant, "test"));
    a.SetBool("kept", true);
    EXPECT_TRUE(a.SetController("custom"));
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_TRUE(a.GetBool("kept"));

    EXPECT_FALSE(a.SetController("missing"));
    EXPECT_FALSE(a.SetController("broken"));
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_TRUE(app.Logger().Contains("no animator controller named 'missing'"));
    EXPECT_TRUE(app.Logger().Contains("states[0].length: expected a number"));
}

TEST(Animator, MalformedControllersNameTheField)
{
    struct Case
    {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"states": []})", "test: states: expected a non-empty array"},
        {R"({"states": [{"length": 1}]})", "test: states[0].name: missing"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})",
         "test: states[1].name: a state of this name exists"},
        {R"({"states": [{"name": "A", "events": [{"time": 1}]}]})",
         "test: states[0].events[0].name: missing"},
        {R"({"defaultState": "B", "states": [{"name": "A"}]})", "test: defaultState: no state of this name"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "test: transitions[0].to: no state of this name"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A"}]})",
         "test: transitions[0]: a transition needs conditions or an exit time"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"float": "f", "equals": 1}]}]})",
         "test: transitions[0].conditions[0].equals: a float condition takes"},
    };
    for (auto c : cases) {
        try {
            AnimatorController::FromJson(json::parse(c.json), "test");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Animator, InstantiatedCopiesRunOnTheirOwn)
{
    Application app(TenthSecondFrames());
    Animator& original = MakeAnimator();
    Animator* copy = Instantiate(original.gameObject()).GetComponent<Animator>();
    ASSERT_NE(copy, nullptr);
    int hits = 0;
    copy->OnAnimationEvent("hit", [&] { ++hits; });
    copy->SetTrigger("Push");
    app.RunFrames(10);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(original.currentState(), "Idle");
}

TEST(Animator, CopiesOfARunningAnimatorReadOnlyTheirOwnParameters)
{
    Application app(TenthSecondFrames());
    Animator& original = MakeAnimator();
    original.SetBool("catWalk", false);
    app.Step(); // the original has checked its transitions against its own parameters
    Animator* copy = Instantiate(original.gameObject()).GetComponent<Animator>();
    ASSERT_NE(copy, nullptr);
    copy->SetBool("catWalk", true);
    app.Step();
    EXPECT_EQ(copy->currentState(), "Walk");
    EXPECT_EQ(original.currentState(), "Idle");
    copy->SetBool("catWalk", false);
    original.SetBool("catWalk", true);
    app.Step();
    EXPECT_EQ(copy->currentState(), "Idle");
    EXPECT_EQ(original.currentState(), "Walk");
}

TEST(Animator, AParameterWrittenAfterQuietFramesIsSeenOnTheNextFrame)
{
    // Frames where nothing was written skip the transition check: a write to a parameter
    // that is already known (so the names do not change) must still end the skipping.
    const json controller = json::parse(R"({
      "defaultState": "Idle",
      "states": [{"name": "Idle", "loop": true}, {"name": "Bool"}, {"name": "Int"},
                 {"name": "Trigger"}, {"name": "Float"}],
      "transitions": [
        {"from": "Idle", "to": "Bool", "conditions": [{"bool": "b"}]},
        {"from": "Idle", "to": "Int", "conditions": [{"int": "i", "equals": 2}]},
        {"from": "Any", "to": "Trigger", "conditions": [{"trigger": "t"}]},
        {"from": "Idle", "to": "Float", "conditions": [{"float": "f", "greater": 0.5}]}
      ]
    })");
    struct Case
    {
        const char* expected;
        std::function<void(Animator&)> write;
    };
    const std::vector<Case> cases = {
        {"Bool", [](Animator& a) { a.SetBool("b", true); }},
        {"Int", [](Animator& a) { a.SetInteger("i", 2); }},
        {"Trigger", [](Animator& a) { a.SetTrigger("t"); }},
        {"Float", [](Animator& a) { a.SetFloat("f", 0.75f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Application app(TenthSecondFrames());
        Animator& a = MakeAnimator(controller);
        a.SetBool("b", false);
        a.SetInteger("i", 1);
        a.ResetTrigger("t");
        a.SetFloat("f", 0.25f);
        for (int frame = 0; frame < 5; ++frame) app.Step();
        EXPECT_EQ(a.currentState(), "Idle");
        c.write(a);
        app.Step();
        EXPECT_EQ(a.currentState(), c.expected);
    }
}
