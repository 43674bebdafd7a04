#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentList.h"
#include "platform/engine/Event.h"
#include "platform/engine/ScopedTick.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A designer's state machine for an Animator: states with a length and named moments,
/// and transitions taken when their conditions hold. Read from JSON:
///   {"defaultState": "Idle",
///    "states": [{"name": "Push", "length": 1.2, "loop": false,
///                "events": [{"time": 0.6, "name": "hit"}]}],
///    "transitions": [{"from": "Idle", "to": "Push", "conditions": [{"trigger": "Push"}]},
///                    {"from": "Any", "to": "Walk", "conditions": [{"bool": "catWalk", "value": true}]},
///                    {"from": "Idle", "to": "Act", "conditions": [{"int": "actionAnimation", "equals": 2}]},
///                    {"from": "Push", "to": "Idle", "exitTime": 1.0}]}
/// Integer conditions take "equals", "notEqual", "greater" or "less"; float conditions
/// ({"float": name}) take "greater" or "less". Event times are seconds into the state.
struct AnimatorController
{
    struct AnimationEvent
    {
        float time = 0;
        std::string name;
    };
    struct State
    {
        std::string name;
        float length = 1;
        bool loop = false;
        std::vector<AnimationEvent> events;
    };
    struct Condition
    {
        enum class Kind
        {
            Trigger,
            Bool,
            IntEquals,
            IntNotEqual,
            IntGreater,
            IntLess,
            FloatGreater,
            FloatLess
        };
        Kind kind = Kind::Trigger;
        std::string parameter;
        bool boolValue = true;
        float threshold = 0;
    };
    struct Transition
    {
        /// Empty for a transition from any state.
        std::string from;
        std::string to;
        std::vector<Condition> conditions;
        /// When set, the transition also waits until the state's normalized time reaches it.
        std::optional<float> exitTime;
    };

    std::string defaultState;
    std::vector<State> states;
    std::vector<Transition> transitions;

    const State* FindState(std::string_view name) const;
    /// Parses the JSON form above; throws ContentError naming `source` and the field.
    static AnimatorController FromJson(const nlohmann::json& json, std::string_view source);
};

/// The named controllers an Animator can switch to: those registered here, else the
/// content pack file "Animators/<name>" (read once, then kept).
class AnimatorControllers
{
public:
    static AnimatorControllers& Get();
    void Register(std::string name, AnimatorController controller);
    /// Null (with a logged error for a malformed file) when there is no such controller.
    std::shared_ptr<const AnimatorController> Find(std::string_view name);

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
};

/// Drives a model's animation from named parameters: bools, integers, floats and
/// triggers (a trigger stays set until a transition consumes it or it is reset). With a
/// controller it runs the state machine on game time scaled by `speed`: each frame it
/// takes at most one transition (transitions from any state first, then the current
/// state's, in the order written; a transition from any state never re-enters the state
/// it would leave), then advances the state and fires each of its events once as the
/// state's time passes it (once per cycle in a looping state). Without a controller it is
/// a plain parameter store whose state is whatever `Play` last named. A disabled or
/// inactive animator stands still.
class Animator : public Component
{
public:
    float speed = 1;
    /// Raised with the name of every animation event that fires.
    Event<const std::string&> animationEvent;

    /// Switches to a named controller (see AnimatorControllers) and enters its default
    /// state; parameters keep their values. False, with a warning, for an unknown name.
    bool SetController(std::string_view name);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    void SetBool(std::string_view name, bool value)
    {
        bools_[std::string(name)] = value;
        ++changes_;
    }
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value)
    {
        ints_[std::string(name)] = value;
        ++changes_;
    }
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value)
    {
        floats_[std::string(name)] = value;
        ++changes_;
    }
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name)
    {
        triggers_[std::string(name)] = true;
        ++changes_;
    }
    void ResetTrigger(std::string_view name)
    {
        triggers_[std::string(name)] = false;
        ++changes_;
    }
    bool IsTriggerSet(std::string_view name) const;

    /// Enters `state` from its start. With a controller, an unknown state is refused with a warning.
    void Play(std::string_view state);
    const std::string& currentState() const { return state_; }
    bool IsInState(std::string_view state) const { return state_ == state; }
    /// Seconds since the current state was entered, and that as a fraction of its length.
    float stateTime() const { return static_cast<float>(time_); }
    float normalizedTime() const;

    /// Calls `handler` each time the animation event `name` fires.
    SubscriptionId OnAnimationEvent(std::string name, std::function<void()> handler);
    /// The same, dropped once `owner` is destroyed.
    SubscriptionId OnAnimationEvent(const Object& owner, std::string name, std::function<void()> handler);

    /// One frame of the state machine: `seconds` of game time (the system scales by `speed`).
    void Advance(double seconds);

protected:
    void Awake() override;

private:
    void Enter(const std::string& state);
    /// `value`: where the condition's parameter is held, null while it is not set.
    static bool Holds(const AnimatorController::Condition& c, const void* value);
    const void* ValueOf(const AnimatorController::Condition& c) const;
    void MakePlan(std::size_t parameters);
    bool TryTransition();
    void FireEvents(double from, double to);

    std::shared_ptr<const AnimatorController> controller_;
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, bool, std::less<>> triggers_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
    std::string state_;
    const AnimatorController::State* stateInfo_ = nullptr; // state_ in controller_, when there is one
    double time_ = 0;
    // What a frame's transition check walks, worked out again when the state, the controller
    // or the parameter names change rather than looked up by name every frame: the
    // transitions that may leave the state, in the order they are tried, and where each of
    // their conditions' parameters is held (map entries stay put, and none is ever erased).
    struct Plan
    {
        std::vector<const AnimatorController::Transition*> transitions;
        std::vector<const void*> values; // one per condition of `transitions`, in order
        std::size_t parameters = 0; // names in the four maps when it was made
        bool stale = true;
        // No transition held at the last check, and none waits on the state's time (no exit
        // time): until a parameter is set again, none can hold, so the check is skipped.
        bool timed = false;
        bool quiet = false;
        std::uint64_t quietAt = 0; // changes_ at that check
        Plan() = default;
        // A copy's parameters live in its own maps: it plans afresh.
        Plan(const Plan&) {}
        Plan& operator=(const Plan&)
        {
            stale = true;
            return *this;
        }
    };
    Plan plan_;
    std::uint64_t changes_ = 0; // counts parameter writes, so an unchanged check can be skipped
    std::uint64_t entries_ = 0; // counts state entries, so a handler's Play stops the old state's events
};

/// Runs every animator, after Update and routines and after the tweens, in the order
/// the animators woke.
class AnimatorSystem
{
public:
    AnimatorSystem();
    static AnimatorSystem& Get();
    void Register(Animator& animator) { animators_.Add(animator); }

private:
    void Tick();
    ComponentList<Animator> animators_;
    ScopedTick tick_;
};

} // namespace Engine
