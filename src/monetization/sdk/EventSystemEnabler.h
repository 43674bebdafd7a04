#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Object.h"

namespace Monetization::Runtime::Utilities {

/// Makes sure a UI panel has exactly one active UI event system: the panel's own event
/// system and input module are enabled only while no other event system is current.
class EventSystemEnabler : public Engine::Component
{
public:
    Engine::Ref<Engine::EventSystem> m_EventSystem;
    Engine::Ref<Engine::Component> m_InputModule;

protected:
    void OnEnable() override;
};

} // namespace Monetization::Runtime::Utilities
