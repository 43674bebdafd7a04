#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

/// A trigger volume that fires its designer-bound event when any collider enters it.
class GateTrigger : public Engine::Component
{
public:
    Engine::Event<> onTriggerEnter;

    void OnTriggerEnter(Engine::Collider&) override { onTriggerEnter.Raise(); }
};
