/*
 * Reads animation state machines from JSON, keeps them by name, and steps each registered animator
 * through one of them per frame. A controller is checked in full while it is read, so the stepping
 * code can follow its state names without further checks. Each frame the system calls Advance,
 * which first tries to leave the current state, then moves the time on and raises the events it
 * passed. Entering a state goes through Enter, which resets the time, marks the cached transition
 * plan stale and bumps the counter that event firing watches. The cached plan holds pointers into
 * the controller and the parameter maps, so it must be rebuilt before use whenever either could
 * have changed.
 */
#include "platform/engine/Animator.h"

#include "platform/engine/Application.h"
#include "platform/engine/ContentPack.h"
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine {

// ---- Controller description -------------------------------------------------------------

namespace {
using json = nlohmann::json;

// Builds messages such as "<source>: states[2].length: must not be negative". It does not return,
// so the callers below carry on without an else branch.
[[noreturn]] void Fail(std::string_view source, const std::string& field, std::string_view what)
{
    throw ContentError(fmt::format("{}: {}: {}", source, field, what));
}

// The returned reference points into `object`, which must outlive it. Checking is_object first
// means that a number or an array in place of an object is reported as a missing field.
const json& Member(const json& object, const char* key, std::string_view source, const std::string& at)
{
    if (!object.is_object() || !object.contains(key)) Fail(source, at + "." + key, "missing");
    return object.at(key);
}

std::string String(const json& value, std::string_view source, const std::string& at)
{
    if (!value.is_string()) Fail(source, at, "expected a string");
    return value.get<std::string>();
}

float Number(const json& value, std::string_view source, const std::string& at)
{
    // Whole numbers pass as well, so "length": 1 reads as 1.0.
    if (!value.is_number()) Fail(source, at, "expected a number");
    return value.get<float>();
}

// The first of "trigger", "bool", "int" and "float" that is present decides the kind, and the
// others are then ignored. Presence is tested before each lookup because operator[] on a const
// json must not be given an absent key.
AnimatorController::Condition ParseCondition(const json& j, std::string_view source, const std::string& at)
{
    using Kind = AnimatorController::Condition::Kind;
    AnimatorController::Condition c;
    if (!j.is_object()) Fail(source, at, "expected an object");
    if (j.contains("trigger")) {
        c.kind = Kind::Trigger;
        c.parameter = String(j["trigger"], source, at + ".trigger");
    } else if (j.contains("bool")) {
        c.kind = Kind::Bool;
        c.parameter = String(j["bool"], source, at + ".bool");
        if (j.contains("value")) {
            if (!j["value"].is_boolean()) Fail(source, at + ".value", "expected true or false");
            c.boolValue = j["value"].get<bool>();
        }
    } else if (j.contains("int") || j.contains("float")) {
        const bool isInt = j.contains("int");
        c.parameter = String(j[isInt ? "int" : "float"], source, at + (isInt ? ".int" : ".float"));
        struct Test
        {
            const char* key;
            Kind intKind;
            Kind floatKind;
        };
        // Tried from the top, and the first key present wins. The two equality rows carry the
        // integer kind in both columns, which is how the loop recognises them and refuses them for
        // a float: {"float": "x", "less": 1} becomes FloatLess, while {"float": "x", "equals": 1}
        // fails.
        static constexpr Test tests[] = {{"equals", Kind::IntEquals, Kind::IntEquals},
                                         {"notEqual", Kind::IntNotEqual, Kind::IntNotEqual},
                                         {"greater", Kind::IntGreater, Kind::FloatGreater},
                                         {"less", Kind::IntLess, Kind::FloatLess}};
        bool found = false;
        for (const auto& t : tests) {
            if (!j.contains(t.key)) continue;
            if (!isInt && (t.intKind == Kind::IntEquals || t.intKind == Kind::IntNotEqual))
                Fail(source, at + "." + t.key, "a float condition takes \"greater\" or \"less\"");
            c.kind = isInt ? t.intKind : t.floatKind;
            c.threshold = Number(j[t.key], source, at + "." + t.key);
            found = true;
            break;
        }
        if (!found) Fail(source, at, "expected \"equals\", \"notEqual\", \"greater\" or \"less\"");
    } else {
        Fail(source, at, "expected \"trigger\", \"bool\", \"int\" or \"float\"");
    }
    return c;
}
} // namespace

// Linear search by exact name. The pointer leads into `states`, so it holds only as long as that
// vector is neither changed nor destroyed.
const AnimatorController::State* AnimatorController::FindState(std::string_view name) const
{
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// States are read before the default state and the transitions, because both of those are checked
// against the finished list of state names. The first problem throws, so a caller never receives a
// half-read controller.
AnimatorController AnimatorController::FromJson(const json& j, std::string_view source)
{
    AnimatorController controller;
    if (!j.is_object()) Fail(source, "(root)", "expected an object");
    const json& states = Member(j, "states", source, "(root)");
    if (!states.is_array() || states.empty()) Fail(source, "states", "expected a non-empty array");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string at = fmt::format("states[{}]", i);
        const json& s = states[i];
        State state;
        state.name = String(Member(s, "name", source, at), source, at + ".name");
        if (s.contains("length")) state.length = Number(s["length"], source, at + ".length");
        if (state.length < 0) Fail(source, at + ".length", "must not be negative");
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) Fail(source, at + ".loop", "expected true or false");
            state.loop = s["loop"].get<bool>();
        }
        if (s.contains("events")) {
            const json& events = s["events"];
            if (!events.is_array()) Fail(source, at + ".events", "expected an array");
            for (std::size_t k = 0; k < events.size(); ++k) {
                const std::string eat = fmt::format("{}.events[{}]", at, k);
                AnimationEvent e;
                e.time = Number(Member(events[k], "time", source, eat), source, eat + ".time");
                e.name = String(Member(events[k], "name", source, eat), source, eat + ".name");
                state.events.push_back(std::move(e));
            }
        }
        // Stable, so events with equal times keep the order they have in the file.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        // Looked up before the new state is added, so it cannot match itself. Names must be unique
        // because FindState stops at the first match.
        if (controller.FindState(state.name))
            Fail(source, at + ".name", "a state of this name exists already");
        controller.states.push_back(std::move(state));
    }
    // The first state listed is the default unless the file names another.
    controller.defaultState = controller.states.front().name;
    if (j.contains("defaultState")) {
        controller.defaultState = String(j["defaultState"], source, "defaultState");
        if (!controller.FindState(controller.defaultState))
            Fail(source, "defaultState", "no state of this name");
    }
    if (j.contains("transitions")) {
        const json& transitions = j["transitions"];
        if (!transitions.is_array()) Fail(source, "transitions", "expected an array");
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const std::string at = fmt::format("transitions[{}]", i);
            const json& t = transitions[i];
            Transition transition;
            std::string from = String(Member(t, "from", source, at), source, at + ".from");
            // "Any" leaves `from` empty, which MakePlan takes as leaving from any state. The word
            // is tested before the name check, so it need not be a state.
            if (from != "Any") {
                if (!controller.FindState(from)) Fail(source, at + ".from", "no state of this name");
                transition.from = std::move(from);
            }
            transition.to = String(Member(t, "to", source, at), source, at + ".to");
            if (!controller.FindState(transition.to)) Fail(source, at + ".to", "no state of this name");
            if (t.contains("exitTime")) transition.exitTime = Number(t["exitTime"], source, at + ".exitTime");
            if (t.contains("conditions")) {
                const json& conditions = t["conditions"];
                if (!conditions.is_array()) Fail(source, at + ".conditions", "expected an array");
                for (std::size_t k = 0; k < conditions.size(); ++k)
                    transition.conditions.push_back(
                        ParseCondition(conditions[k], source, fmt::format("{}.conditions[{}]", at, k)));
            }
            // With neither, TryTransition would find nothing to refuse and would take the
            // transition at the first check.
            if (transition.conditions.empty() && !transition.exitTime)
                Fail(source, at, "a transition needs conditions or an exit time");
            controller.transitions.push_back(std::move(transition));
        }
    }
    return controller;
}

// ---- Named controllers -------------------------------------------------------------------

AnimatorControllers& AnimatorControllers::Get()
{
    return Application::Current().Context<AnimatorControllers>();
}

void AnimatorControllers::Register(std::string name, AnimatorController controller)
{
    // Registering a name again replaces the entry for later lookups. Animators already running the
    // earlier controller share ownership of it and keep it.
    controllers_[std::move(name)] = std::make_shared<const AnimatorController>(std::move(controller));
}

std::shared_ptr<const AnimatorController> AnimatorControllers::Find(std::string_view name)
{
    // Registered controllers come first, so one of the same name hides the content file.
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    const std::string file = "Animators/" + std::string(name);
    ContentPack& content = Application::Current().Content();
    if (!content.Exists(file)) return nullptr;
    try {
        auto controller = std::make_shared<const AnimatorController>(
            AnimatorController::FromJson(content.Load(file), content.PathOf(file).string()));
        // Only a successful read is kept. A missing or malformed file is tried again, and a
        // malformed one logged again, at the next request.
        controllers_.emplace(std::string(name), controller);
        return controller;
    } catch (const ContentError& e) {
        Debug::LogError(e.what());
        return nullptr;
    }
}

// ---- Animator ----------------------------------------------------------------------------

void Animator::Awake()
{
    AnimatorSystem::Get().Register(*this);
}

bool Animator::SetController(std::string_view name)
{
    auto controller = AnimatorControllers::Get().Find(name);
    if (!controller) {
        Debug::LogWarningFormat(
            "Animator on '{}': no animator controller named '{}'; keeping the current one",
            gameObject().name(), name);
        return false;
    }
    SetController(std::move(controller));
    return true;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    // This may destroy the previous controller, into which stateInfo_ and the plan still point.
    // Both branches below replace stateInfo_ and mark the plan stale before anything reads them.
    controller_ = std::move(controller);
    if (controller_) {
        Enter(controller_->defaultState);
    } else {
        // Without a controller the state name, its time and the parameters stay as they were, but
        // there are no events or transitions to follow.
        stateInfo_ = nullptr;
        plan_.stale = true;
    }
}

bool Animator::GetBool(std::string_view name) const
{
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

int Animator::GetInteger(std::string_view name) const
{
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

float Animator::GetFloat(std::string_view name) const
{
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::IsTriggerSet(std::string_view name) const
{
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

// Naming the current state restarts it. Without a controller there is nothing to check against, so
// any name is accepted.
void Animator::Play(std::string_view state)
{
    if (controller_ && !controller_->FindState(state)) {
        Debug::LogWarningFormat("Animator on '{}': no state named '{}' to play", gameObject().name(), state);
        return;
    }
    Enter(std::string(state));
}

void Animator::Enter(const std::string& state)
{
    state_ = state;
    stateInfo_ = controller_ ? controller_->FindState(state_) : nullptr;
    plan_.stale = true;
    time_ = 0;
    // Counts re-entry of the same state too, which comparing state names would miss.
    ++entries_;
}

float Animator::normalizedTime() const
{
    const auto* state = stateInfo_;
    // A state without length reads as 0, which avoids dividing by zero. The time is not wrapped,
    // so a looping state passes 1 after its first cycle, and an exit time of 2 waits for two
    // cycles.
    if (!state || state->length <= 0) return 0;
    return static_cast<float>(time_ / state->length);
}

SubscriptionId Animator::OnAnimationEvent(std::string name, std::function<void()> handler)
{
    // The subscription receives each event the animator raises and passes on only those whose name
    // matches exactly.
    return animationEvent.Subscribe(
        [name = std::move(name), handler = std::move(handler)](const std::string& e) {
            if (e == name) handler();
        });
}

SubscriptionId Animator::OnAnimationEvent(const Object& owner, std::string name,
                                          std::function<void()> handler)
{
    return animationEvent.Subscribe(
        owner, [name = std::move(name), handler = std::move(handler)](const std::string& e) {
            if (e == name) handler();
        });
}

// `value` has lost its type: it must come from ValueOf for the same condition, so that a trigger
// or bool kind gets a bool, an integer kind an int and a float kind a float. An unset bool
// satisfies a condition that asks for false.
bool Animator::Holds(const AnimatorController::Condition& c, const void* value)
{
    using Kind = AnimatorController::Condition::Kind;
    // An unset parameter reads as false, 0 or 0.0, as GetBool, GetInteger and GetFloat say.
    const auto flag = [&] { return value && *static_cast<const bool*>(value); };
    const auto integer = [&] { return static_cast<float>(value ? *static_cast<const int*>(value) : 0); };
    const auto real = [&] { return value ? *static_cast<const float*>(value) : 0.0f; };
    switch (c.kind) {
    case Kind::Trigger:
        return flag();
    case Kind::Bool:
        return flag() == c.boolValue;
    case Kind::IntEquals:
        return integer() == c.threshold;
    case Kind::IntNotEqual:
        return integer() != c.threshold;
    case Kind::IntGreater:
        return integer() > c.threshold;
    case Kind::IntLess:
        return integer() < c.threshold;
    case Kind::FloatGreater:
        return real() > c.threshold;
    case Kind::FloatLess:
        return real() < c.threshold;
    }
    return false;
}

// Picks the map by the condition's kind, so a trigger and a bool of the same name are separate
// parameters. The result is the address of the stored value, through which later writes are seen
// without another lookup.
const void* Animator::ValueOf(const AnimatorController::Condition& c) const
{
    using Kind = AnimatorController::Condition::Kind;
    const auto find = [&](const auto& map) -> const void* {
        auto it = map.find(c.parameter);
        return it == map.end() ? nullptr : &it->second;
    };
    switch (c.kind) {
    case Kind::Trigger:
        return find(triggers_);
    case Kind::Bool:
        return find(bools_);
    case Kind::IntEquals:
    case Kind::IntNotEqual:
    case Kind::IntGreater:
    case Kind::IntLess:
        return find(ints_);
    case Kind::FloatGreater:
    case Kind::FloatLess:
        return find(floats_);
    }
    return nullptr;
}

void Animator::MakePlan(std::size_t parameters)
{
    plan_.transitions.clear();
    plan_.values.clear();
    // Transitions from any state first, then the current state's, each in the order written.
    for (auto& t : controller_->transitions)
        if (t.from.empty() && t.to != state_) plan_.transitions.push_back(&t);
    // Unlike the transitions from any state, one written from a state to itself is kept, and it
    // restarts that state.
    for (auto& t : controller_->transitions)
        if (!t.from.empty() && t.from == state_) plan_.transitions.push_back(&t);
    plan_.timed = false;
    for (const auto* t : plan_.transitions) {
        // One flat list for all the transitions: TryTransition relies on it having the same order
        // and the same number of entries as their conditions.
        for (auto& c : t->conditions) plan_.values.push_back(ValueOf(c));
        if (t->exitTime) plan_.timed = true;
    }
    plan_.parameters = parameters;
    plan_.stale = false;
    plan_.quiet = false;
}

bool Animator::TryTransition()
{
    if (!controller_) return false;
    // The maps only grow, so a new name shows in their sizes.
    const std::size_t parameters = bools_.size() + triggers_.size() + ints_.size() + floats_.size();
    // A condition whose parameter was not yet set has a null address in the plan. The first
    // SetTrigger("Push") grows triggers_ by one, the totals differ, and the new plan picks up the
    // real address.
    if (plan_.stale || plan_.parameters != parameters) MakePlan(parameters);
    else if (plan_.quiet && plan_.quietAt == changes_) return false;
    const float normalized = normalizedTime();
    const void* const* values = plan_.values.data();
    for (const auto* t : plan_.transitions) {
        const std::size_t count = t->conditions.size();
        const void* const* own = values;
        // Moved on before any `continue`, so that a skipped transition still uses up its share.
        // With 2, 0 and 1 conditions, the shares start at 0, 2 and 2.
        values += count;
        if (t->exitTime && normalized < *t->exitTime) continue;
        bool holds = true;
        for (std::size_t k = 0; k < count && holds; ++k) holds = Holds(t->conditions[k], own[k]);
        if (!holds) continue;
        // Triggers are used up only here, once the whole transition holds. A trigger that is set
        // while another condition fails stays set for a later frame.
        for (auto& c : t->conditions)
            if (c.kind == AnimatorController::Condition::Kind::Trigger) triggers_[c.parameter] = false;
        // Marks the plan stale: nothing of it is read after this.
        Enter(t->to);
        return true;
    }
    // A plan with an exit time is never marked quiet, since the passing of time alone can make it
    // hold.
    if (!plan_.timed) {
        plan_.quiet = true;
        plan_.quietAt = changes_;
    }
    return false;
}

// The transition is decided on the time reached in the previous frame, so the events up to that
// time have already been raised. A state entered here gets this frame's seconds, starting from 0.
void Animator::Advance(double seconds)
{
    TryTransition();
    const double from = time_;
    // Negative seconds, as a negative speed gives, count as none: the state stands still, but
    // transitions are still tried.
    time_ += std::max(0.0, seconds);
    FireEvents(from, time_);
}

void Animator::FireEvents(double from, double to)
{
    const auto* state = stateInfo_;
    if (!state || state->events.empty() || to <= from) return;
    const double length = state->length;
    const bool loop = state->loop;
    // An event at time t fires when the state's time goes from below t to t or beyond;
    // in a looping state that happens at t, t + length, t + 2 length...
    const auto firesNow = [&](const AnimatorController::AnimationEvent& e) {
        // The start counts and the end does not, so successive frames meet without a gap or a
        // repeat. An event at 0.6 is passed over by 0.5 to 0.6 and fires in 0.6 to 0.7; one at 0
        // fires in the first step after entry.
        if (!loop || length <= 0) return from <= e.time && e.time < to;
        // Finds the first repeat at or after `from` and asks whether it lies before `to`. With
        // length 1.2, an event at 0.6 and a step from 1.7 to 1.9, the quotient 0.92 rounds up to
        // 1, giving 1.8, which fires.
        const double t = std::fmod(e.time, length);
        return t + std::ceil((from - t) / length) * length < to;
    };
    // Most frames fire nothing: the copy below is for the frames that do.
    if (std::none_of(state->events.begin(), state->events.end(), firesNow)) return;
    // Copied: a handler may switch the controller or the state.
    const auto events = state->events;
    const std::uint64_t entry = entries_;
    auto fire = [&](const std::string& name) {
        // Tested before each event, because the previous handler may have entered a state. The
        // remaining events belong to the state that was left and are dropped.
        if (entries_ != entry) return false;
        animationEvent.Raise(name);
        return true;
    };
    for (const auto& e : events) {
        if (!loop || length <= 0) {
            if (from <= e.time && e.time < to && !fire(e.name)) return;
            continue;
        }
        const double t = std::fmod(e.time, length);
        // A long step fires the event once per cycle it covers: with length 1.2 and an event at
        // 0.6, a step from 0 to 3.1 fires for 0.6, 1.8 and 3.0.
        for (double k = std::ceil((from - t) / length); t + k * length < to; ++k)
            if (!fire(e.name)) return;
    }
}

// ---- System ------------------------------------------------------------------------------

namespace {
/// Animators pose what the tweens moved this frame, so the tween system ticks first.
Application::Phase AfterTweens()
{
    // Called for its effect alone. It runs while the first argument of tick_ is worked out, so
    // before this system's own tick exists.
    TweenSystem::Get();
    return Application::Phase::AfterUpdate;
}
} // namespace

// The tick's callback uses animators_ through `this`. That list is declared before tick_, so it is
// built first and destroyed last.
AnimatorSystem::AnimatorSystem() : tick_(AfterTweens(), [this] { Tick(); })
{}

AnimatorSystem& AnimatorSystem::Get()
{
    return Application::Current().Context<AnimatorSystem>();
}

void AnimatorSystem::Tick()
{
    const double dt = Application::Current().Time().deltaTimeExact();
    animators_.ForEach([&](Animator& a) {
        // A skipped animator does not try transitions either, so triggers set meanwhile wait until
        // it is enabled and active again.
        if (a.isActiveAndEnabled()) a.Advance(dt * a.speed);
    });
}

} // namespace Engine
