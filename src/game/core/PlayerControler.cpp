/*
 * Sets up the player's contestant for a level and decides whether applying a dress leads to an
 * in-game interstitial. Awake subscribes to the dress event, loads the saved progress and then
 * takes the level choice. When the event fires, OnApplyDressCall checks level and gate, sets the
 * shared canShowMaxInter flag and schedules ShowInGameAd, which may in turn schedule the flag's
 * reset.
 */
#include "game/core/PlayerControler.h"

#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "game/tuning/MyAdsManager.h"
#include "game/tuning/RemoteConfigBootstrap.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Partners.h"

namespace {
constexpr float kInGameAdDelay = 3.5f;
constexpr float kMaxInterResetDelay = 3.0f;
} // namespace

void PlayerControler::Awake()
{
    GameManager::OnDressApply().Subscribe(*this, [this] { OnApplyDressCall(); });
    // The choice reads saved progress, so the record must be in before it, whichever of the
    // scene's objects woke first; loading happens once per process.
    GameConstants::LoadData();
    if (auto* gm = GameManager::Instance()) levelIndex() = gm->ChooseLevelIndex();
    if (nameText) nameText->text = GameConstants::Instance().playerName;
    Controller::Awake();
}

void PlayerControler::OnGameStart()
{
    // Read again here, so a name changed since Awake is shown.
    if (nameText) nameText->text = GameConstants::Instance().playerName;
    moveSpeed = playerMoveSpeed;
    if (animator) animator->SetBool("catWalk", true);
}

void PlayerControler::OnGameFinish()
{
    Controller::OnGameFinish();
    if (spacialItems.size() > 2 && spacialItems[2]) spacialItems[2]->SetActive(false);
}

// The points depend on slot as well as grade: 'a' gives 10 in slots 0 and 1 but 5 in later ones,
// and 'b' falls from 5 in slot 0 to 2 in slot 3. An unlisted grade scores 0.
Controller::SlotGrade PlayerControler::GradeSlot(int slot, char grade)
{
    switch (grade) {
    case 'a': return {slot < 2 ? 10 : 5, happy};
    case 'b': return {5 - slot, smile};
    case 'c': return {Engine::RandomRange(1, 3), cry};
    case 'g': return {1, cry};
    default: return {0, cry};
    }
}

int PlayerControler::Board(int value) const { return std::clamp(value, 0, 10); }

void PlayerControler::OnApplyDressCall()
{
    const int level = GameConstants::Instance().selectedLevel;
    if (level <= GameConstants::showInGameAdsAfterLvl()) return;
    auto* gm = GameManager::Instance();
    if (!gm || gm->dressIndex != 1) return;
    // With p = 3, levels 3, 6 and 9 qualify, provided they lie above the threshold tested first.
    // Zero needs its own case because level % 0 is undefined.
    const int p = GameConstants::InGameAdsPerLevel();
    // p = -1 counts every level; p = 0 counts only level 0, which the first rule excludes.
    if (p == 0 ? level != 0 : level % p != 0) return;
    if (RemoteConfigBootstrap::ShowAlternatIngameInter()) {
        // The flag takes the old value before the toggle flips, so successive passes alternate
        // between true and false.
        MyAdsManager::canShowMaxInter() = MyAdsManager::isMaxItration();
        MyAdsManager::isMaxItration() = !MyAdsManager::isMaxItration();
    } else if (!RemoteConfigBootstrap::canShowIngameMaxInter()) {
        MyAdsManager::canShowMaxInter() = false;
    }
    Invoke("ShowInGameAd", kInGameAdDelay, [this] { ShowInGameAd(); });
}

void PlayerControler::ShowInGameAd()
{
    if (auto* ads = MyAdsManager::InstanceIfAlive()) ads->ShowInterstitial();
    // The reset is timed from this call, not from the ad closing.
    if (!RemoteConfigBootstrap::canShowIngameMaxInter())
        Invoke("ResetIngameMaxInterCheck", kMaxInterResetDelay, [this] { ResetIngameMaxInterCheck(); });
    Partners::Get<Partners::IGameAnalytics>().NewDesignEvent("InGameAdd:Level" +
                                                             std::to_string(GameConstants::Instance().selectedLevel));
}

void PlayerControler::ResetIngameMaxInterCheck() { MyAdsManager::canShowMaxInter() = true; }
