/*
 * Attaches a companion to the player when the special item is picked and turns game events into
 * animator flags. Subscriptions last only while the component is enabled, so a disabled companion
 * ignores events.
 */
#include "game/core/EstrayedBehaviour.h"

#include "game/core/Controller.h"
#include "game/core/GameManager.h"
#include "platform/engine/Animator.h"

void EstrayedBehaviour::OnEnable()
{
    subscriptions_ = {
        GameManager::OnGameFinish().Subscribe(*this, [this] { OnWalkEnd(); }),
        GameManager::OnSpacialItemPicked().Subscribe(*this, [this] { OnItemPicked(); }),
        GameManager::OnWin().Subscribe(*this, [this] { OnWin(); }),
        GameManager::OnGetHit().Subscribe(*this, [this] { OnGetHitted(); }),
    };
}

void EstrayedBehaviour::OnDisable()
{
    // The indexes follow the order of the list in OnEnable; reordering one side alone would pass
    // an id to the wrong event.
    GameManager::OnGameFinish().Unsubscribe(subscriptions_[0]);
    GameManager::OnSpacialItemPicked().Unsubscribe(subscriptions_[1]);
    GameManager::OnWin().Unsubscribe(subscriptions_[2]);
    GameManager::OnGetHit().Unsubscribe(subscriptions_[3]);
    subscriptions_ = {};
}

void EstrayedBehaviour::OnItemPicked()
{
    auto* gm = GameManager::Instance();
    if (!gm || !gm->player) return;
    // Parented first, so that the position set next is an offset from the player.
    gameObject().SetParent(&gm->player->gameObject());
    gameObject().localPosition = postionWhenChild;
    if (animator) animator->SetBool("onPicked", true);
}

void EstrayedBehaviour::OnWalkEnd()
{
    if (animator) animator->SetBool("onWalkEnd", true);
    // Detached when the walk ends, so it no longer follows the player's movement.
    gameObject().SetParent(nullptr, true);
}

void EstrayedBehaviour::OnWin()
{
    if (animator) animator->SetBool("onWin", true);
}

void EstrayedBehaviour::OnGetHitted()
{
    if (animator) animator->SetBool("onGetHit", true);
}
