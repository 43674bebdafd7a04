/*
 * Each tick first moves the enabled virtual cameras to their targets, then has each enabled brain
 * copy the pose of the winning one onto its own object. Components register with the shared system
 * when they wake, and a counter stamped at each enable settles priority ties. A brain remembers
 * the camera it last showed; when the pick differs, it records its own current pose and blends
 * from there. Shake is added to the brain's result alone, so it never feeds back into a virtual
 * camera's placement.
 */
#include "platform/engine/VirtualCamera.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Engine {

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

/// Euler angles (pitch down positive, yaw from +z toward +x) that face from `from` to `to`.
Vec3 LookAngles(Vec3 from, Vec3 to)
{
    const Vec3 d = to - from;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // A target one unit down and one ahead gives pitch 45, yaw 0; one straight along +x gives yaw
    // 90.
    return {-std::atan2(d.y, flat) * kDegrees, std::atan2(d.x, d.z) * kDegrees, 0};
}

// Turns the short way round: from 350 to 10 the raw -340 becomes +20, so halfway is 360. The
// result is not wrapped back into a range.
float LerpAngle(float a, float b, float t)
{
    float delta = std::fmod(b - a, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    return a + delta * t;
}

/// Cameras follow what moved this frame, so the tweens and animators tick first.
Application::Phase AfterTweensAndAnimators()
{
    // Runs while tick_'s arguments are evaluated, so both systems have been asked for before this
    // one's tick is constructed.
    TweenSystem::Get();
    AnimatorSystem::Get();
    return Application::Phase::AfterUpdate;
}
} // namespace

// ---- VirtualCamera -----------------------------------------------------------------------

void VirtualCamera::Awake()
{
    VirtualCameraSystem::Get().Register(*this);
}

void VirtualCamera::OnEnable()
{
    activationOrder_ = VirtualCameraSystem::Get().NextActivation();
}

void VirtualCamera::UpdatePlacement()
{
    GameObject& self = gameObject();
    // Position comes first, since the facing below is measured from the new place.
    if (follow) self.SetPosition(follow->position() + followOffset);
    if (!lookAt) return;
    const Vec3 from = self.position();
    const Vec3 to = lookAt->position();
    // Most frames nothing moved: the distance and the angles depend on the offset alone, and
    // are those of the last frame, to the bit.
    const Vec3 d = to - from;
    if (!lookKnown_ || std::memcmp(&d, &lookDelta_, sizeof d) != 0) {
        // At zero distance there is no direction to face, so the rotation is left alone and the
        // cached offset stays valid.
        if (!(Vec3::Distance(from, to) > 0)) return;
        lookDelta_ = d;
        lookAngles_ = LookAngles(from, to);
        lookKnown_ = true;
    }
    self.localEulerAngles = lookAngles_;
}

// ---- CameraBrain -------------------------------------------------------------------------

void CameraBrain::Awake()
{
    VirtualCameraSystem::Get().Register(*this);
}

void CameraBrain::UpdateView(double seconds, double realSeconds)
{
    GameObject& self = gameObject();
    VirtualCamera* next = VirtualCameraSystem::Get().PickLive();
    // Catches a live camera that was destroyed with no successor, when comparing pointers alone
    // could show null on both sides.
    const bool lostLive = live_.WasSet() && !live_.IsAlive();
    if (next != live_.Get() || lostLive) {
        VirtualCamera* outgoing = live_.Get();
        const bool wasShowing = live_.WasSet();
        live_ = next;
        // The first camera shown, or a switch to none, cuts instead of blending.
        blending_ = next && wasShowing && defaultBlend > 0;
        blendElapsed_ = 0;
        // Taken from the displayed pose, so a switch in mid-blend carries on without a jump.
        blendFromPosition_ = self.position();
        blendFromAngles_ = self.localEulerAngles;
        cameraActivated.Raise(next, outgoing);
    }
    VirtualCamera* live = live_.Get();
    if (!live) return;

    Vec3 position = live->gameObject().position();
    Vec3 angles = live->gameObject().localEulerAngles;
    if (blending_) {
        blendElapsed_ += ignoreTimeScale ? realSeconds : seconds;
        // With a blend of 2 seconds, 0.5 elapsed gives 0.25. The end point is the live camera's
        // current pose, so a moving target is still met at 1.
        const auto t = static_cast<float>(std::min(1.0, blendElapsed_ / defaultBlend));
        position = Vec3::Lerp(blendFromPosition_, position, t);
        angles = {LerpAngle(blendFromAngles_.x, angles.x, t), LerpAngle(blendFromAngles_.y, angles.y, t),
                  LerpAngle(blendFromAngles_.z, angles.z, t)};
        blending_ = t < 1;
    }
    if (live->noiseAmplitudeGain != 0) {
        const Clock& clock = Application::Current().Time();
        const double now = ignoreTimeScale ? clock.realtime() : clock.time();
        const double phase = 2 * std::numbers::pi * live->noiseFrequencyGain * now;
        angles.x += live->noiseAmplitudeGain * static_cast<float>(std::sin(phase));
        // A different rate and a phase offset keep yaw out of step with pitch.
        angles.y += live->noiseAmplitudeGain * static_cast<float>(std::sin(phase * 1.37 + 1.3));
    }
    self.SetPosition(position);
    self.localEulerAngles = angles;
}

// ---- System ------------------------------------------------------------------------------

VirtualCameraSystem::VirtualCameraSystem() : tick_(AfterTweensAndAnimators(), [this] { Tick(); })
{}

VirtualCameraSystem& VirtualCameraSystem::Get()
{
    return Application::Current().Context<VirtualCameraSystem>();
}

VirtualCamera* VirtualCameraSystem::PickLive() const
{
    VirtualCamera* best = nullptr;
    cameras_.ForEach([&](VirtualCamera& c) {
        if (!c.isActiveAndEnabled()) return;
        if (!best || c.priority > best->priority ||
            (c.priority == best->priority && c.activationOrder() > best->activationOrder()))
            best = &c;
    });
    return best;
}

void VirtualCameraSystem::Tick()
{
    const Clock& clock = Application::Current().Time();
    // All placements finish before any brain reads one, whatever the registration order.
    cameras_.ForEach([](VirtualCamera& c) {
        if (c.isActiveAndEnabled()) c.UpdatePlacement();
    });
    brains_.ForEach([&](CameraBrain& b) {
        if (b.isActiveAndEnabled()) b.UpdateView(clock.deltaTimeExact(), clock.unscaledDeltaTimeExact());
    });
}

} // namespace Engine
