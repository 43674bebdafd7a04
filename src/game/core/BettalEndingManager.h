#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Tween.h"

/// The likes-counting ending of a won battle: the player dances, a heart is thrown onto
/// a bar that fills with the likes of the walk, then the concept panel or the next level.
class BettalEndingManager : public Engine::Component
{
public:
    static constexpr float kDanceMoveSeconds = 1.0f;
    static constexpr float kThrowHeartDelay = 3.0f;
    static constexpr float kHeartJumpSeconds = 0.5f;
    static constexpr float kHeartGrowDelay = 0.15f;
    static constexpr float kHeartGrowSeconds = 0.35f;
    static constexpr float kHeartGrownScale = 2.0f;
    static constexpr float kNextDelayAfterFilling = 2.0f;
    /// Where this object settles in world Y: kStageTopY - kStageDrop * fill (fill 0..1).
    static constexpr float kStageTopY = -7.608f;
    static constexpr float kStageDrop = 6.0f;

    /// The live ending of the scene, or null.
    static BettalEndingManager* Instance();

    /// Likes as a percentage of totalHeartCounts, 0 to 100.
    float fillPercentage = 0;
    /// Likes that fill the bar completely.
    float totalHeartCounts = 100;
    /// Virtual camera of the ending; its noise shakes the view.
    Engine::Ref<Engine::GameObject> endingCamera;
    /// Where the player dances.
    Engine::Ref<Engine::GameObject> end_dancePosition;
    /// The bar's handle, moved along its local Z, and the bar, scaled along Z.
    Engine::Ref<Engine::GameObject> fillerHandle;
    Engine::Ref<Engine::GameObject> fillerBaar;
    Engine::Ease fillBarEaseCurve = Engine::Ease::OutQuad;
    Engine::Ease fillHandleEaseCurve = Engine::Ease::OutQuad;
    Engine::Ease heartJumpEaseCurve = Engine::Ease::Linear;
    /// Seconds of the filling.
    float animationDuration = 1;
    /// The heart that is thrown, where it lands, and how high it flies.
    Engine::Ref<Engine::GameObject> heart;
    Engine::Ref<Engine::GameObject> fillerStartPoint;
    float heartJumpPower = 1;

    /// Entry of the ending; with the ending switched off, straight to what comes next.
    void start();
    void ThrowHeart();
    void StartFiller();
    /// The concept panel while concepts remain, else the next level.
    void Next();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetNoise(float amplitude);
};
