#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ScopedTick.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {

class GameObject;
class Image;

/// Easing curves over normalised progress: each maps 0 to 0 and 1 to 1; the back and
/// elastic curves overshoot in between.
enum class Ease
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutBounce,
    OutElastic,
};
float Evaluate(Ease ease, float progress);

/// How a looping tween starts its next cycle: from its start again, or back the way it came.
enum class LoopType
{
    Restart,
    Yoyo
};

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

/// A value animated over time by the tween system. Start values are read when the tween
/// starts (after its delay), so a tween built now starts from wherever its target is
/// then. The setters return the tween for chaining:
///   TweenMove(o, to, 1)->SetEase(Ease::InQuad)->SetDelay(0.5f)->OnComplete(next);
/// A tween whose target is destroyed stops quietly, without its completion.
class Tween : public std::enable_shared_from_this<Tween>
{
public:
    /// The ease of a tween that was given none.
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    /// Made by the Tween* builders and Tweens::To, which also hand it to the tween system.
    Tween(float duration, std::function<void()> begin, std::function<void(float)> apply);

    TweenPtr SetEase(Ease ease);
    /// A designer's curve over progress 0..1 instead of a named ease.
    TweenPtr SetEase(std::function<float(float)> curve);
    /// Seconds to wait, on the tween's clock, before it starts.
    TweenPtr SetDelay(float seconds);
    /// True: counts real time, unaffected by the time scale.
    TweenPtr SetUpdate(bool unscaledTime);
    /// Plays `loops` cycles in all (-1: until killed). A zero-length tween plays once.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenPtr OnComplete(std::function<void()> action);
    /// Called after every step that moved the target.
    TweenPtr OnUpdate(std::function<void()> action);
    /// Ties a tween built on getters and setters to an object: it stops when the object is
    /// destroyed, and KillTweensOf(object) reaches it.
    TweenPtr SetTarget(const Object& target);

    /// Stops the tween. With `complete`, first moves it to its end and runs OnComplete.
    void Kill(bool complete = false);
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }

    /// Not yet completed or killed.
    bool IsActive() const { return status_ == Status::Active; }
    /// Active and not paused (a tween waiting out its delay is playing).
    bool IsPlaying() const { return IsActive() && !paused_; }
    bool IsComplete() const { return status_ == Status::Completed; }
    float Duration() const { return duration_; }
    /// Seconds played since the delay ended, over all loops.
    float Elapsed() const { return static_cast<float>(elapsed_); }
    bool unscaledTime() const { return unscaled_; }
    const Anchor* target() const { return target_.get(); }

    /// One step of `seconds` on the tween's clock, whose whole frame is `frameSeconds`.
    /// Returns the part of `seconds` left over when the tween completed in this step;
    /// OnComplete runs with that credit, so a tween it starts plays the rest of the frame.
    double Step(double seconds, double frameSeconds);

private:
    enum class Status
    {
        Active,
        Completed,
        Killed
    };
    friend class TweenSystem;

    bool TargetGone() const { return target_ && !target_->target; }
    float Eased(float progress) const;
    float ProgressAt(double elapsed) const;
    float FinalProgress() const;
    void ApplyProgress(float progress);
    void Finish(std::optional<double> creditFraction);

    float duration_;
    std::function<void()> begin_;
    std::function<void(float)> apply_;
    Ease ease_ = kDefaultEase;
    std::function<float(float)> curve_;
    double delayLeft_ = 0;
    bool unscaled_ = false;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
    std::shared_ptr<Anchor> target_;
    Status status_ = Status::Active;
    bool started_ = false;
    bool paused_ = false;
    double elapsed_ = 0;
    /// Set for a tween started by another's completion: the fraction of this frame it plays.
    std::optional<double> credit_;
};

/// Runs every tween once a frame, after Update and routines, in the order they were made.
/// A tween made during that pass waits for the next frame, unless a completing tween's
/// OnComplete made it: that one plays the rest of the frame at once.
class TweenSystem
{
public:
    TweenSystem();
    static TweenSystem& Get();

    void Add(TweenPtr tween);
    /// Kills the tweens whose target is `target` (only those; not its children's or its
    /// components'); how many.
    int KillTweensOf(const Object& target, bool complete = false);
    void KillAll(bool complete = false);
    std::size_t ActiveCount() const;

private:
    friend class Tween;
    void Tick();

    std::vector<TweenPtr> tweens_;
    /// While a completing tween's OnComplete runs: the fraction of the frame it left over.
    std::optional<double> completionCredit_;
    ScopedTick tick_;
};

// Builders. Each starts at once (see TweenSystem) and returns the tween for chaining.
TweenPtr TweenMove(GameObject& target, Vec3 to, float duration);
TweenPtr TweenMoveX(GameObject& target, float to, float duration);
TweenPtr TweenMoveY(GameObject& target, float to, float duration);
TweenPtr TweenMoveZ(GameObject& target, float to, float duration);
TweenPtr TweenLocalMove(GameObject& target, Vec3 to, float duration);
TweenPtr TweenLocalMoveX(GameObject& target, float to, float duration);
TweenPtr TweenLocalMoveY(GameObject& target, float to, float duration);
TweenPtr TweenLocalMoveZ(GameObject& target, float to, float duration);
/// Moves through the waypoints in straight lines at an even speed along the whole path
/// (the ease shapes progress along it), starting from where the target is.
TweenPtr TweenPath(GameObject& target, std::vector<Vec3> waypoints, float duration);
/// Moves to `to` while hopping `numJumps` times (at least once) to `jumpPower` above the
/// straight line; each hop is a parabola. The ease shapes the whole move.
TweenPtr TweenJump(GameObject& target, Vec3 to, float jumpPower, int numJumps, float duration);
TweenPtr TweenScale(GameObject& target, Vec3 to, float duration);
TweenPtr TweenScale(GameObject& target, float to, float duration);
TweenPtr TweenScaleX(GameObject& target, float to, float duration);
TweenPtr TweenScaleY(GameObject& target, float to, float duration);
TweenPtr TweenScaleZ(GameObject& target, float to, float duration);
/// Fills to `to` (within 0..1).
TweenPtr TweenFillAmount(Image& target, float to, float duration);
/// Kills the tweens of `target`; see TweenSystem::KillTweensOf.
int KillTweensOf(const Object& target, bool complete = false);

/// Tweens of a plain value, through a getter and a setter.
struct Tweens
{
    static TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float to,
                       float duration);
};

} // namespace Engine
