#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentList.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScopedTick.h"

#include <cstdint>

namespace Engine {

/// A camera placement that a CameraBrain can hand the view to. While active and enabled
/// it sits at its `follow` target plus `followOffset` and faces its `lookAt` target; with
/// no target (or one destroyed since) it stays where it is. Noise wobbles the view by up
/// to `noiseAmplitudeGain` degrees, `noiseFrequencyGain` times a second (0: no shake).
class VirtualCamera : public Component
{
public:
    int priority = 10;
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    Vec3 followOffset{};
    float noiseAmplitudeGain = 0;
    float noiseFrequencyGain = 1;

    /// Rises each time a virtual camera becomes active and enabled: the latest wins ties.
    std::uint64_t activationOrder() const { return activationOrder_; }

    /// Moves this camera's object to its targets, by the camera system.
    void UpdatePlacement();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    std::uint64_t activationOrder_ = 0;
    // The last facing worked out, for the offset to the target it was worked out from.
    bool lookKnown_ = false;
    Vec3 lookDelta_{};
    Vec3 lookAngles_{};
};

/// Puts its own object (the real camera) where the live virtual camera is. The live one
/// is the active and enabled virtual camera with the highest priority, ties going to the
/// most recently activated. A switch blends from where the camera was over
/// `defaultBlend` seconds of game time (real time with `ignoreTimeScale`; 0 cuts), and
/// raises `cameraActivated` with the incoming and the outgoing camera (either may be
/// null). With no live virtual camera the camera stays where it is.
class CameraBrain : public Component
{
public:
    float defaultBlend = 0;
    bool ignoreTimeScale = false;
    Event<VirtualCamera*, VirtualCamera*> cameraActivated;

    VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }

    /// One frame, by the camera system: `seconds` of game time and `realSeconds` of real time.
    void UpdateView(double seconds, double realSeconds);

protected:
    void Awake() override;

private:
    Ref<VirtualCamera> live_;
    bool hadLive_ = false;
    bool blending_ = false;
    double blendElapsed_ = 0;
    Vec3 blendFromPosition_{};
    Vec3 blendFromAngles_{};
};

/// Places the virtual cameras, then lets every brain pick and follow its live one, once
/// a frame after Update, routines, tweens and animators.
class VirtualCameraSystem
{
public:
    VirtualCameraSystem();
    static VirtualCameraSystem& Get();

    void Register(VirtualCamera& camera) { cameras_.Add(camera); }
    void Register(CameraBrain& brain) { brains_.Add(brain); }
    std::uint64_t NextActivation() { return ++activations_; }
    /// The live virtual camera by the brain's rule; null when none is active and enabled.
    VirtualCamera* PickLive() const;

private:
    void Tick();
    ComponentList<VirtualCamera> cameras_;
    ComponentList<CameraBrain> brains_;
    std::uint64_t activations_ = 0;
    ScopedTick tick_;
};

} // namespace Engine
