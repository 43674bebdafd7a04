#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

/// Fires designer-bound events when its object is switched on or off.
class OnEnable_Disable_Event : public Engine::Component
{
public:
    Engine::Event<> OnEnable_event;
    Engine::Event<> OnDisable_event;

    void OnEnable() override { OnEnable_event.Raise(); }
    void OnDisable() override { OnDisable_event.Raise(); }
};
