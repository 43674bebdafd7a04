#pragma once

#include "game/core/LevelData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <vector>

namespace Engine {
class Animator;
}

/// The model component of every level template: its twelve base models, the outfit options
/// of its gates and its level record.
class PlayerProperties : public Engine::Component
{
public:
    static constexpr int kBaseCount = 12;
    static constexpr int kSlots = 4;

    Engine::Ref<Engine::Animator> playerAnimator;
    /// The gate button images of this template.
    LevelBtns uiRenders;
    std::vector<Engine::Ref<Engine::GameObject>> currentDresses;
    std::vector<Engine::Ref<Engine::GameObject>> bases;
    Engine::Ref<Engine::GameObject> spacialItem;
    bool change_aiAnimatorController = false;
    LevelDataManager level;

    /// Listens for the "hit" moment of the model's push animation.
    void Awake() override;

    /// Sets `currentDresses` to the first four children of base `index` and returns them.
    const std::vector<Engine::Ref<Engine::GameObject>>& GetCurDress(int index);
    /// The "hit" moment of a push animation, on whichever model played it.
    void HitOpponentAI();
};
