#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

#include <array>

namespace Engine {
class Animator;
}

/// A companion (a live special item, say) that joins the player when the item is picked
/// and reacts to the end of the walk, to a win and to a hit.
class EstrayedBehaviour : public Engine::Component
{
public:
    Engine::Ref<Engine::Animator> animator;
    Engine::Vec3 postionWhenChild{0.6f, 0, 0.4f};

    void OnEnable() override;
    void OnDisable() override;

    void OnItemPicked();
    void OnWalkEnd();
    void OnWin();
    void OnGetHitted();

private:
    std::array<Engine::SubscriptionId, 4> subscriptions_{};
};
