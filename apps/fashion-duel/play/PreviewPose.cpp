#include "play/PreviewPose.h"

#include "platform/engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FashionDuel::Play {

namespace {
constexpr float kTau = 2 * std::numbers::pi_v<float>;

bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
} // namespace

PreviewPose PoseAt(std::string_view state, float phase)
{
    const float t = phase - std::floor(phase);
    const float wave = std::sin(t * kTau);
    PreviewPose pose;
    if (state.starts_with("Catwalk_")) {
        // A step each half cycle; the bounce lifts on every step.
        pose.stride = wave;
        pose.sway = 0.12f * wave;
        pose.armLeft = 0.12f + 0.1f * wave;
        pose.armRight = 0.12f - 0.1f * wave;
        if (Has(state, "Bounce")) pose.lift = 0.18f * std::abs(wave);
        if (Has(state, "Sway")) pose.sway *= 2;
    } else if (state.starts_with("Pose_")) {
        // Into the pose and back out over one cycle.
        const float hold = 0.5f - 0.5f * std::cos(t * kTau);
        pose.armRight = 0.35f + 0.55f * hold;
        pose.tilt = 12 * hold;
        pose.sway = 0.1f * hold;
        if (Has(state, "Twirl")) pose.turn = std::cos(t * kTau);
        if (Has(state, "Peace")) pose.armLeft = 0.2f + 0.6f * hold;
    } else if (state.starts_with("Dance_")) {
        const float beat = std::sin(t * 2 * kTau);
        pose.lift = 0.22f * std::abs(beat);
        pose.sway = 0.18f * wave;
        pose.armLeft = 0.55f + 0.4f * beat;
        pose.armRight = 0.55f - 0.4f * beat;
        if (Has(state, "Spin")) pose.turn = std::cos(t * kTau);
    } else if (Has(state, "_hi")) {
        // The greeting: the right hand up, waving.
        pose.armRight = 0.8f + 0.15f * std::sin(t * 3 * kTau);
        pose.tilt = 6 * wave;
    } else {
        pose.sway = 0.04f * wave;
        pose.armLeft = pose.armRight = 0.08f + 0.03f * wave;
    }
    pose.turn = std::copysign(std::max(std::abs(pose.turn), 0.15f), pose.turn);
    return pose;
}

PreviewPose PoseOf(const Engine::Animator* animator)
{
    if (!animator) return {};
    const auto* controller = animator->controller();
    const auto* state = controller ? controller->FindState(animator->currentState()) : nullptr;
    float phase = animator->normalizedTime();
    if (!state || !state->loop) phase = std::min(phase, 0.999f);
    return PoseAt(animator->currentState(), phase);
}

} // namespace FashionDuel::Play
