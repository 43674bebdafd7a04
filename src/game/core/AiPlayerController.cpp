#include "game/core/AiPlayerController.h"

#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerProperties.h"
#include "game/ui/CustomHapticsManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"

namespace {
constexpr float kShuffleTick = 0.25f;
}

void AiPlayerController::Awake()
{
    Controller::Awake();
    GameManager::OnDressApply().Subscribe(*this, [this] { ApplyDress(); });
}

void AiPlayerController::InitPlayer()
{
    Controller::InitPlayer();
    if (lvl_Player && lvl_Player->change_aiAnimatorController && animator)
        animator->SetController(animatorController);
}

void AiPlayerController::OnAiSelectionStart()
{
    Controller::OnAiSelectionStart();
    selectingName = true;
    StartRoutine(SelectName());
}

void AiPlayerController::OnAiSelectionDone()
{
    Controller::OnAiSelectionDone();
    selectingName = false;
    SelectBaseDress(curBase);
    if (applyDressEffect) applyDressEffect->Play();
}

Engine::Routine AiPlayerController::SelectName()
{
    while (selectingName) {
        auto* gm = GameManager::Instance();
        if (gm && !gm->aiNames.empty() && nameText) {
            // The last name of the pool is never drawn.
            const int count = static_cast<int>(gm->aiNames.size());
            const int r = count == 1 ? 0 : Engine::RandomRange(0, count - 1);
            nameText->text = gm->aiNames[static_cast<std::size_t>(r)];
        }
        UpdateBase();
        CustomHapticsManager::DOHaptics(HapticTypes::Selection);
        co_await Engine::WaitForSeconds{kShuffleTick};
    }
}

void AiPlayerController::UpdateBase()
{
    curBase = Engine::RandomRange(0, PlayerProperties::kBaseCount);
    if (!lvl_Player) return;
    auto& bases = lvl_Player->bases;
    auto at = [&](int i) -> Engine::GameObject* {
        return i >= 0 && i < static_cast<int>(bases.size()) ? bases[static_cast<std::size_t>(i)].Get() : nullptr;
    };
    if (auto* b = at(activeBase)) b->SetActive(false);
    if (auto* b = at(curBase)) b->SetActive(true);
    activeBase = curBase;
}

bool AiPlayerController::IsWeakAt(int slot) const
{
    return levelIndex() < GameConstants::aiWeakLvls() && slot <= 2;
}

void AiPlayerController::ApplyDress()
{
    auto* gm = GameManager::Instance();
    if (!gm) return;
    const int slot = gm->dressIndex;
    const int choice = IsWeakAt(slot) ? Engine::RandomRange(1, 3) : Engine::RandomRange(0, 3);
    UpdateDress(choice, slot);
}
