#include "platform/engine/Application.h"
#include "platform/engine/Physics.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Engine;

namespace {
/// Notes every trigger hook it gets as "object: Enter other" into a shared list.
class ContactLog : public Component
{
public:
    explicit ContactLog(std::vector<std::string>* journal) : log_(journal) {}
    void OnTriggerEnter(Collider& other) override { Add("Enter", other); }
    void OnTriggerExit(Collider& other) override { Add("Exit", other); }

private:
    void Add(const char* what, Collider& other)
    {
        log_->push_back(gameObject().name() + ": " + what + " " + other.gameObject().name());
    }
    std::vector<std::string>* log_;
};

/// Walks along +x by a fixed step each frame.
class Walker : public Component
{
public:
    float step = 0.5f;
    void Update() override { gameObject().localPosition.x += step; }
};

Collider& AddBox(GameObject& o, Vec3 size, bool trigger)
{
    auto& c = o.AddComponent<Collider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

using Contacts = std::vector<std::string>;
} // namespace

TEST(Triggers, AWalkerEntersAndLeavesAGateOnceEach)
{
    Contacts journal;
    Application app;
    auto& gate = CreateGameObject("gate");
    gate.localPosition = {5, 0, 0};
    AddBox(gate, {1, 2, 2}, true);
    gate.AddComponent<ContactLog>(&journal);
    auto& walker = CreateGameObject("walker");
    AddBox(walker, {1, 1, 1}, false);
    walker.AddComponent<ContactLog>(&journal);
    walker.AddComponent<Walker>();

    std::vector<int> enterFrames, exitFrames;
    for (int frame = 1; frame <= 20; ++frame) {
        const std::size_t before = journal.size();
        app.Step();
        for (std::size_t i = before; i < journal.size(); ++i)
            (journal[i].find("Enter") != std::string::npos ? enterFrames : exitFrames).push_back(frame);
    }
    // Contacts are read before Update: the boxes touch once the walker's centre is at 4,
    // which it reaches in frame 8 and is seen in frame 9; they part once it passes 6
    // (frame 13, seen in frame 14).
    EXPECT_EQ(journal, (Contacts{"gate: Enter walker", "walker: Enter gate", "gate: Exit walker",
                                 "walker: Exit gate"}));
    EXPECT_EQ(enterFrames, (std::vector<int>{9, 9}));
    EXPECT_EQ(exitFrames, (std::vector<int>{14, 14}));
}

TEST(Triggers, OnlyTriggerAgainstNonTriggerOnOtherObjects)
{
    Contacts journal;
    Application app;
    auto& a = CreateGameObject("a");
    AddBox(a, {2, 2, 2}, true);
    AddBox(a, {2, 2, 2}, false); // its own solid box does not count
    a.AddComponent<ContactLog>(&journal);
    auto& b = CreateGameObject("b");
    AddBox(b, {2, 2, 2}, true); // two triggers do not touch
    b.AddComponent<ContactLog>(&journal);
    app.RunFrames(2);
    // Only a's solid box in b's trigger makes a contact; the trigger's object hears first.
    EXPECT_EQ(journal, (Contacts{"b: Enter a", "a: Enter b"}));
    EXPECT_EQ(PhysicsSystem::Get().ContactCount(), 1u);
}

TEST(Triggers, DestroyedOrDisabledCollidersDropOutWithoutExit)
{
    Contacts journal;
    Application app;
    auto& gate = CreateGameObject("gate");
    AddBox(gate, {4, 4, 4}, true);
    gate.AddComponent<ContactLog>(&journal);
    auto& stayer = CreateGameObject("stayer");
    Collider& stayerBox = AddBox(stayer, {1, 1, 1}, false);
    auto& leaver = CreateGameObject("leaver");
    AddBox(leaver, {1, 1, 1}, false);
    app.Step();
    EXPECT_EQ(journal, (Contacts{"gate: Enter stayer", "gate: Enter leaver"})) << "in creation order";
    journal.clear();

    Destroy(&leaver);
    stayerBox.SetEnabled(false);
    app.RunFrames(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(PhysicsSystem::Get().ContactCount(), 0u);
    stayerBox.SetEnabled(true);
    app.Step();
    EXPECT_EQ(journal, (Contacts{"gate: Enter stayer"}));
}

TEST(Triggers, ContactsAreReportedInCreationOrder)
{
    Contacts journal;
    Application app;
    auto& early = CreateGameObject("early");
    early.SetActive(false); // wakes after "late"
    AddBox(early, {1, 1, 1}, false);
    auto& late = CreateGameObject("late");
    late.localPosition = {10, 0, 0};
    AddBox(late, {1, 1, 1}, false);
    auto& gate = CreateGameObject("gate");
    AddBox(gate, {4, 4, 4}, true);
    gate.AddComponent<ContactLog>(&journal);
    app.Step();
    early.SetActive(true);
    late.localPosition = {};
    app.Step();
    EXPECT_EQ(journal, (Contacts{"gate: Enter early", "gate: Enter late"}));
}

TEST(Triggers, BoxesFollowWorldPositionAndScale)
{
    Contacts journal;
    Application app;
    auto& parent = CreateGameObject("parent");
    parent.localScale = {4, 1, 1};
    parent.localPosition = {10, 0, 0};
    auto& gate = CreateGameObject("gate", &parent);
    AddBox(gate, {1, 1, 1}, true); // world box: x from 8 to 12
    gate.AddComponent<ContactLog>(&journal);
    auto& probe = CreateGameObject("probe");
    probe.localPosition = {7.4f, 0, 0};
    AddBox(probe, {1, 1, 1}, false);
    app.Step();
    EXPECT_TRUE(journal.empty());
    probe.localPosition.x = 7.6f;
    app.Step();
    EXPECT_EQ(journal, (Contacts{"gate: Enter probe"}));
}

TEST(Triggers, HandlersMayDestroyWhatTheyTouch)
{
    Application app;
    auto& gate = CreateGameObject("gate");
    AddBox(gate, {4, 4, 4}, true);
    struct Eater : Component
    {
        int eaten = 0;
        void OnTriggerEnter(Collider& other) override
        {
            ++eaten;
            Destroy(&other.gameObject());
        }
    };
    auto& eater = gate.AddComponent<Eater>();
    AddBox(CreateGameObject("a"), {1, 1, 1}, false);
    AddBox(CreateGameObject("b"), {1, 1, 1}, false);
    app.RunFrames(3);
    EXPECT_EQ(eater.eaten, 2);
    EXPECT_EQ(PhysicsSystem::Get().ContactCount(), 0u);
}

TEST(Triggers, DestroyedCollidersLeaveTheSystem)
{
    Application app;
    Contacts log;
    auto& gate = CreateGameObject("gate");
    AddBox(gate, {1, 1, 1}, true);
    gate.AddComponent<ContactLog>(&log);
    // Scenes come and go in a long run: what each brings must not pile up.
    for (int round = 0; round < 20; ++round) {
        std::vector<GameObject*> walkers;
        for (int i = 0; i < 5; ++i) {
            walkers.push_back(&CreateGameObject("walker"));
            AddBox(*walkers.back(), {1, 1, 1}, false);
        }
        app.Step();
        for (auto* w : walkers) Destroy(w);
        app.Step();
        app.Step();
        EXPECT_LE(PhysicsSystem::Get().HeldColliders(), 6u) << "round " << round;
    }
    EXPECT_EQ(log.size(), 100u) << "each walker entered the gate once";
}

// A frame in which no collider moved or changed skips the contact search; anything that
// does change (a replaced collider, a move) is still seen.
TEST(Triggers, StillFramesReportNothingUntilSomethingChanges)
{
    Contacts journal;
    Application app;
    auto& gate = CreateGameObject("gate");
    AddBox(gate, {2, 2, 2}, true);
    gate.AddComponent<ContactLog>(&journal);
    auto& box = CreateGameObject("box");
    Collider* collider = &AddBox(box, {1, 1, 1}, false);

    app.RunFrames(5);
    EXPECT_EQ(journal, (Contacts{"gate: Enter box"}));

    // Swapped for a new one in the same place: the old contact ends without an exit and
    // the new collider's begins.
    journal.clear();
    Destroy(collider);
    app.Step();
    AddBox(box, {1, 1, 1}, false);
    app.RunFrames(3);
    EXPECT_EQ(journal, (Contacts{"gate: Enter box"}));

    journal.clear();
    box.localPosition = {10, 0, 0};
    app.RunFrames(3);
    EXPECT_EQ(journal, (Contacts{"gate: Exit box"}));
    EXPECT_EQ(PhysicsSystem::Get().ContactCount(), 0u);
}

// Still frames reuse what the last tick saw: after some, any change to a collider's place,
// kind, liveness or to the set of colliders must still end or begin exactly its contacts.
TEST(Triggers, AChangeAfterStillFramesIsSeen)
{
    struct Scene
    {
        GameObject *holder, *probe, *far;
        Collider *probeBox, *lastBox;
    };
    struct Case
    {
        const char* what;
        void (*change)(Scene&);
        Contacts journal;
        std::size_t contacts;
    };
    const Case cases[] = {
        {"moved", [](Scene& s) { s.probe->localPosition = {10, 0, 0}; }, {"gate: Exit probe"}, 1},
        {"parent moved", [](Scene& s) { s.holder->localPosition = {10, 0, 0}; }, {"gate: Exit probe"}, 1},
        {"parent rescaled", [](Scene& s) { s.holder->localScale = {4, 1, 1}; }, {"gate: Exit probe"}, 1},
        {"reparented", [](Scene& s) { s.probe->SetParent(s.far, false); }, {"gate: Exit probe"}, 1},
        {"box moved on its object", [](Scene& s) { s.probeBox->center = {10, 0, 0}; }, {"gate: Exit probe"}, 1},
        {"became a trigger", [](Scene& s) { s.probeBox->isTrigger = true; }, {"gate: Exit probe"}, 1},
        {"disabled", [](Scene& s) { s.probeBox->SetEnabled(false); }, {}, 1},
        {"parent deactivated", [](Scene& s) { s.holder->SetActive(false); }, {}, 1},
        {"last collider disabled", [](Scene& s) { s.lastBox->SetEnabled(false); }, {}, 1},
        {"last collider destroyed", [](Scene& s) { Destroy(s.lastBox); }, {}, 1},
        {"destroyed and replaced in place",
         [](Scene& s) {
             Destroy(s.probeBox);
             AddBox(*s.probe, {1, 1, 1}, false);
         },
         {"gate: Enter probe"}, 2},
        {"one gone, one come far away",
         [](Scene& s) {
             Destroy(s.probeBox);
             AddBox(*s.far, {1, 1, 1}, false);
         },
         {}, 1},
    };
    // With "last" woken late, the walk meets it after younger colliders and the search
    // puts it back in creation order.
    for (const bool wakesLate : {false, true})
        for (const Case& c : cases) {
            Contacts journal;
            Application app;
            Scene s{};
            GameObject* last = nullptr;
            if (wakesLate) {
                last = &CreateGameObject("last");
                last->SetActive(false);
                s.lastBox = &AddBox(*last, {1, 1, 1}, false); // the oldest collider, not yet awake
            }
            auto& gate = CreateGameObject("gate");
            AddBox(gate, {4, 4, 4}, true); // x from -2 to 2
            gate.AddComponent<ContactLog>(&journal);
            s.holder = &CreateGameObject("holder");
            s.probe = &CreateGameObject("probe", s.holder);
            s.probe->localPosition = {2, 0, 0}; // x from 1.5 to 2.5
            s.probeBox = &AddBox(*s.probe, {1, 1, 1}, false);
            s.far = &CreateGameObject("far");
            s.far->localPosition = {100, 0, 0};
            if (!last) {
                last = &CreateGameObject("last");
                s.lastBox = &AddBox(*last, {1, 1, 1}, false);
            }
            last->SetActive(true);
            app.RunFrames(4);
            ASSERT_EQ(journal, wakesLate ? (Contacts{"gate: Enter last", "gate: Enter probe"})
                                         : (Contacts{"gate: Enter probe", "gate: Enter last"}))
                << c.what;
            journal.clear();

            c.change(s);
            app.RunFrames(3);
            EXPECT_EQ(journal, c.journal) << c.what << (wakesLate ? ", woken late" : "");
            EXPECT_EQ(PhysicsSystem::Get().ContactCount(), c.contacts) << c.what << (wakesLate ? ", woken late" : "");
        }
}
