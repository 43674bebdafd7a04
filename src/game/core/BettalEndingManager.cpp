#include "game/core/BettalEndingManager.h"

#include "game/core/Controller.h"
#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "game/ui/CustomHapticsManager.h"
#include "game/ui/UiManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Image.h"
#include "platform/engine/VirtualCamera.h"
#include "platform/partners/GameAnalytics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
struct BettalEndingManagerState
{
    BettalEndingManager* instance = nullptr;
};
} // namespace

BettalEndingManager* BettalEndingManager::Instance()
{
    return Engine::Application::Current().Context<BettalEndingManagerState>().instance;
}

void BettalEndingManager::Awake()
{
    Engine::Application::Current().Context<BettalEndingManagerState>().instance = this;
}

void BettalEndingManager::OnDestroy()
{
    auto& state = Engine::Application::Current().Context<BettalEndingManagerState>();
    if (state.instance == this) state.instance = nullptr;
}

void BettalEndingManager::start()
{
    if (!GameConstants::isEndingOn()) {
        Next();
        return;
    }
    if (endingCamera) endingCamera->SetActive(true);
    auto* gm = GameManager::Instance();
    if (gm && gm->player && end_dancePosition)
        Engine::TweenMove(gm->player->gameObject(), end_dancePosition->position(), kDanceMoveSeconds);
    const float likes = gm ? gm->likeCounts : 0;
    // A bar that nothing can fill reads as full once there is any like at all.
    const float percent = totalHeartCounts > 0 ? likes / totalHeartCounts * 100 : (likes > 0 ? 100.0f : 0.0f);
    fillPercentage = std::clamp(percent, 0.0f, 100.0f);
    auto& record = GameConstants::Instance();
    record.eventLikesCount = static_cast<int>(std::trunc(likes));
    Partners::Get<Partners::IGameAnalytics>().NewDesignEvent("EndingLikesFiller:Level" +
                                                             std::to_string(record.selectedLevel));
    Invoke("ThrowHeart", kThrowHeartDelay, [this] { ThrowHeart(); });
}

void BettalEndingManager::ThrowHeart()
{
    SetNoise(1);
    if (!heart) {
        StartFiller();
        return;
    }
    const Engine::Vec3 landing = fillerStartPoint ? fillerStartPoint->position() : heart->position();
    Engine::Ref<BettalEndingManager> self(this);
    Engine::TweenJump(*heart, landing, heartJumpPower, 1, kHeartJumpSeconds)
        ->SetEase(heartJumpEaseCurve)
        ->OnComplete([self] {
            if (self) self->StartFiller();
        });
    Engine::TweenScale(*heart, kHeartGrownScale, kHeartGrowSeconds)
        ->SetDelay(kHeartGrowDelay)
        ->SetEase(Engine::Ease::OutBack);
}

void BettalEndingManager::StartFiller()
{
    SetNoise(0);
    CustomHapticsManager::DOHaptics(HapticTypes::HeavyImpact);
    const float fill = fillPercentage / 100;
    if (fillerHandle)
        Engine::TweenLocalMoveZ(*fillerHandle, fill, animationDuration)->SetEase(fillHandleEaseCurve);
    if (fillerBaar) {
        Engine::TweenScaleZ(*fillerBaar, fill, animationDuration / 2)->SetEase(fillBarEaseCurve);
        // The bar's picture fills along with its length, for a flat view of the scene.
        if (auto* image = fillerBaar->GetComponent<Engine::Image>())
            Engine::TweenFillAmount(*image, fill, animationDuration / 2)->SetEase(fillBarEaseCurve);
    }
    Engine::TweenMoveY(gameObject(), kStageTopY - kStageDrop * fill, animationDuration)
        ->SetEase(Engine::Ease::Linear);
    Invoke("Next", animationDuration + kNextDelayAfterFilling, [this] { Next(); });
}

void BettalEndingManager::Next()
{
    // The concept panel's own rule decides between it and the next level.
    if (auto* ui = UiManager::Instance()) {
        ui->EnableConceptUnlockPanel();
    } else if (auto* gm = GameManager::Instance()) {
        gm->NextLevel();
    }
}

void BettalEndingManager::SetNoise(float amplitude)
{
    if (!endingCamera) return;
    if (auto* cam = endingCamera->GetComponent<Engine::VirtualCamera>()) cam->noiseAmplitudeGain = amplitude;
}
