/*
 * Hands out the outfit options of a chosen base model and passes the push animation's hit moment
 * on to the game's current player.
 */
#include "game/core/PlayerProperties.h"

#include "game/core/Controller.h"
#include "game/core/GameManager.h"
#include "platform/engine/Animator.h"

void PlayerProperties::Awake()
{
    // The push lands at the animation's "hit" moment, whichever model plays it.
    if (playerAnimator) playerAnimator->OnAnimationEvent(*this, "hit", [this] { HitOpponentAI(); });
}

const std::vector<Engine::Ref<Engine::GameObject>>& PlayerProperties::GetCurDress(int index)
{
    // Starting from four empty entries means a bad index or missing base yields no leftovers from
    // an earlier call. The returned reference is to this member, so the next call overwrites it.
    currentDresses.assign(kSlots, {});
    if (index < 0 || index >= static_cast<int>(bases.size()) || !bases[static_cast<std::size_t>(index)])
        return currentDresses;
    Engine::GameObject& base = *bases[static_cast<std::size_t>(index)];
    for (int k = 0; k < kSlots; ++k) currentDresses[static_cast<std::size_t>(k)] = base.GetChild(static_cast<std::size_t>(k));
    return currentDresses;
}

void PlayerProperties::HitOpponentAI()
{
    if (auto* gm = GameManager::Instance(); gm && gm->player) gm->player->HitOpponentAI();
}
