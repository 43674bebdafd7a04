#include "monetization/sdk/GenericSingletonClass.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"

#include <gtest/gtest.h>

namespace {
class SoundsStandIn : public GenericSingletonClass<SoundsStandIn>
{
public:
    int awakeBodies = 0;

protected:
    // The base's Awake has to run first, because it settles whether this component is a duplicate.
    // The one that stays ends with awakeBodies at 1, a duplicate at 0.
    void Awake() override
    {
        GenericSingletonClass::Awake();
        if (!IsDuplicate()) ++awakeBodies;
    }
};

// Wakes up without the base's Awake, so it is never stored on its own.
class Unregistered : public GenericSingletonClass<Unregistered>
{
protected:
    void Awake() override {}
};

namespace Nested {
class AdsStandIn : public GenericSingletonClass<AdsStandIn>
{};
} // namespace Nested
} // namespace

TEST(GenericSingletonClass, InstanceCreatesAPersistentObjectNamedAfterTheTypeWhenThereIsNone)
{
    Engine::Application app;
    Engine::World& world = app.World();
    // Another scene is made active so that finding the new object in the persistent scene cannot
    // be a side effect of where objects land by default.
    world.SetActiveScene(world.CreateScene("Gameplay", 1));
    EXPECT_EQ(Engine::Screen::Get().sleepTimeout, Engine::Screen::SystemSetting);

    SoundsStandIn* sounds = SoundsStandIn::Instance();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->gameObject().name(), "SoundsStandIn");
    EXPECT_EQ(&sounds->gameObject().scene(), &world.PersistentScene());
    EXPECT_EQ(Engine::Screen::Get().sleepTimeout, Engine::Screen::NeverSleep);
    EXPECT_EQ(SoundsStandIn::Instance(), sounds);
    EXPECT_EQ(sounds->awakeBodies, 1);

    EXPECT_EQ(Nested::AdsStandIn::Instance()->gameObject().name(), "AdsStandIn")
        << "namespaces are not part of the name";
}

TEST(GenericSingletonClass, TheFirstToWakeStaysAndLaterOnesDestroyTheirObject)
{
    Engine::Application app;
    auto& first = Engine::CreateGameObject("Sounds").AddComponent<SoundsStandIn>();
    auto& second = Engine::CreateGameObject("Sounds (copy)").AddComponent<SoundsStandIn>();
    EXPECT_EQ(SoundsStandIn::Instance(), &first);
    EXPECT_EQ(second.awakeBodies, 0);
    // The Ref turns false once its object is destroyed, whereas the reference above must not be
    // used after the step.
    Engine::Ref<Engine::GameObject> secondObject = &second.gameObject();
    app.Step();
    EXPECT_FALSE(secondObject) << "the duplicate's object is destroyed at the end of the frame";
    EXPECT_EQ(SoundsStandIn::Instance(), &first);

    // Once the instance is gone, the next wake-up takes its place.
    Engine::Destroy(&first.gameObject());
    app.Step();
    auto& third = Engine::CreateGameObject("Sounds again").AddComponent<SoundsStandIn>();
    EXPECT_EQ(SoundsStandIn::Instance(), &third);
    EXPECT_EQ(third.awakeBodies, 1);
}

TEST(GenericSingletonClass, InstanceFindsOneAlreadyInTheScene)
{
    Engine::Application app;
    auto& existing = Engine::CreateGameObject("Holder").AddComponent<Unregistered>();
    EXPECT_EQ(Unregistered::Instance(), &existing);
    EXPECT_EQ(app.World().FindAll<Unregistered>().size(), 1u);
}
