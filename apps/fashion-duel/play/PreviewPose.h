#pragma once

#include <string_view>

namespace Engine {
class Animator;
}

namespace FashionDuel::Play {

/// How the customization preview's standing figure is bent at one moment of its animation.
/// Lengths are in the figure's head heights; arm raises run from 0 (down at the side) to 1
/// (straight up).
struct PreviewPose
{
    float sway = 0;       // hips and body sideways, positive to the right
    float lift = 0;       // the whole figure up off the floor
    float stride = 0;     // walking: -1..1, which foot is ahead
    float armLeft = 0, armRight = 0;
    float turn = 1;       // the body's width as it turns: 1 facing, near 0 side on
    float tilt = 0;       // the head's lean, degrees

    friend bool operator==(const PreviewPose&, const PreviewPose&) = default;
};

/// The pose of the animation family `state` names ("Catwalk_*" walks, "Pose_*" strikes a
/// pose, "Dance_*" dances, "Armature_hi_start" waves hello, anything else stands and
/// breathes) at `phase`, its place in one cycle (0..1).
PreviewPose PoseAt(std::string_view state, float phase);

/// The pose an animator is in now: its state at its place in the cycle (a looping state
/// wraps, another holds its last moment). Standing still without an animator.
PreviewPose PoseOf(const Engine::Animator* animator);

} // namespace FashionDuel::Play
