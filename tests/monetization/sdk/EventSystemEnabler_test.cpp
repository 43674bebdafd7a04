/*
 * Checks that a panel with its own event system switches it on only while no other one is current.
 * ShowPanel assembles the panel while it is inactive and activates it at the end, so the enabler
 * makes its choice on that activation with everything in place. The tests then compare the enabled
 * flags with the current event system, and the second test hides and shows the panel again to make
 * the enabler choose anew.
 */
#include "monetization/sdk/EventSystemEnabler.h"
#include "platform/engine/Application.h"
#include "platform/engine/EventSystem.h"

#include <gtest/gtest.h>

using Monetization::Runtime::Utilities::EventSystemEnabler;

namespace {
class InputModuleStandIn : public Engine::Component
{};

struct Panel
{
    Engine::GameObject* object;
    Engine::EventSystem* eventSystem;
    InputModuleStandIn* inputModule;
};

/// A panel template as designers set it up: the enabler, then its own event system and
/// input module, which start enabled or not. The panel is shown once it is built.
Panel ShowPanel(bool ownStartsEnabled, bool enablerFirst = true)
{
    Engine::GameObject& object = Engine::CreateGameObject("Panel");
    // The enabler's two references are filled in only further down, so the object must stay
    // inactive until then, or its components would wake up half built.
    object.SetActive(false);
    EventSystemEnabler* enabler = enablerFirst ? &object.AddComponent<EventSystemEnabler>() : nullptr;
    auto& eventSystem = object.AddComponent<Engine::EventSystem>();
    auto& inputModule = object.AddComponent<InputModuleStandIn>();
    if (!enabler) enabler = &object.AddComponent<EventSystemEnabler>();
    eventSystem.SetEnabled(ownStartsEnabled);
    inputModule.SetEnabled(ownStartsEnabled);
    enabler->m_EventSystem = &eventSystem;
    enabler->m_InputModule = &inputModule;
    object.SetActive(true);
    return {&object, &eventSystem, &inputModule};
}
} // namespace

TEST(EventSystemEnabler, UsesTheOwnEventSystemOnlyWhenNoOtherIsCurrent)
{
    struct Row
    {
        const char* what;
        bool otherInScene;
        bool ownStartsEnabled;
        bool enablerFirst;
        bool ownEnabled;
    };
    // The second row is the subtle one: the panel's own event system comes alive before the
    // enabler looks, so it is already current and must not be taken for a foreign one.
    const Row rows[] = {
        {"none, own off", false, false, true, true},
        {"none, own on and enabled before the enabler", false, true, false, true},
        {"another current, own on", true, true, true, false},
        {"another current, own off", true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Engine::Application app;
        Engine::EventSystem* other =
            row.otherInScene ? &Engine::CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>()
                             : nullptr;
        Panel panel = ShowPanel(row.ownStartsEnabled, row.enablerFirst);
        EXPECT_EQ(panel.eventSystem->enabled(), row.ownEnabled);
        EXPECT_EQ(panel.inputModule->enabled(), row.ownEnabled);
        EXPECT_EQ(Engine::EventSystem::current(), row.otherInScene ? other : panel.eventSystem);
    }
}

TEST(EventSystemEnabler, ThePanelTakesOverWhenShownAgainAfterTheOtherWentAway)
{
    Engine::Application app;
    auto& other = Engine::CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
    Panel panel = ShowPanel(false);
    EXPECT_FALSE(panel.eventSystem->enabled());

    panel.object->SetActive(false);
    other.gameObject().SetActive(false);
    // With both objects inactive nothing is current, so the next activation starts from the case
    // in which the panel uses its own.
    EXPECT_EQ(Engine::EventSystem::current(), nullptr);
    panel.object->SetActive(true);
    EXPECT_TRUE(panel.eventSystem->enabled());
    EXPECT_EQ(Engine::EventSystem::current(), panel.eventSystem);
}
