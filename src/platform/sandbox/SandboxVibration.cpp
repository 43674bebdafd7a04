/*
 * Simulates the Android vibration plug-in by registering four static handlers on the bridge, which
 * check their arguments and write to the partner journal without vibrating anything. The handlers
 * share one state object, and until "Init" has succeeded the other three refuse every call. A
 * refusal is journaled with its error and then thrown as AndroidException, while a success is
 * journaled and returns. With no current Application nothing is journaled, but the checks and
 * exceptions still apply.
 */
#include "platform/sandbox/SandboxVibration.h"

#include "platform/engine/Application.h"
#include "platform/partners/Vibration.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <iterator>
#include <memory>

namespace Sandbox {

using Partners::AndroidException;
using Partners::AndroidValue;

namespace {

const std::string kClass(Partners::kVibrationPluginClass);

void Journal(std::string_view call, nlohmann::json args)
{
    args["class"] = kClass;
    if (Engine::Application::HasCurrent())
        Engine::Application::Current().Journal().Record("Android", call, std::move(args));
}

/// What Journal writes for a successful call, with `fields` (after "class", in key order, each
/// with its leading comma) as text: these calls come many times a level, so the line is
/// built without a JSON object.
template <class... T>
void JournalText(std::string_view call, fmt::format_string<T...> fields, T&&... values)
{
    if (!Engine::Application::HasCurrent()) return;
    // Reusing the buffer keeps its capacity between calls, so it must be cleared first. Values go
    // in unescaped, which suits the numbers and booleans passed here; a string would need JSON
    // escaping.
    thread_local fmt::memory_buffer text;
    text.clear();
    fmt::format_to(std::back_inserter(text), "{{\"class\":\"{}\"", Partners::kVibrationPluginClass);
    fmt::format_to(std::back_inserter(text), fields, std::forward<T>(values)...);
    text.push_back('}');
    Engine::Application::Current().Journal().RecordText("Android", call, {text.data(), text.size()});
}

// Journals before throwing, so the record exists even if the caller swallows the exception. Being
// noreturn, it lets handlers use the checked values straight after a guard.
[[noreturn]] void Refuse(std::string_view call, nlohmann::json args, const std::string& error)
{
    args["error"] = error;
    Journal(call, std::move(args));
    throw AndroidException(fmt::format("{}.{}: {}", kClass, call, error));
}

struct PluginState
{
    VibrationOptions options;
    bool initialised = false;
};

void RequireInit(const PluginState& state, std::string_view call)
{
    if (!state.initialised) Refuse(call, nlohmann::json::object(), "called before Init");
}

} // namespace

void DefineVibrationPlugin(SandboxAndroidBridge& bridge, VibrationOptions options)
{
    // Each handler captures its own shared_ptr, so the state outlives this function and an "Init"
    // seen by one handler is seen by all.
    auto state = std::make_shared<PluginState>();
    state->options = options;
    using Args = SandboxAndroidBridge::Args;

    bridge.DefineStatic(kClass, "Init", [state](Args args) -> AndroidValue {
        if (args.size() != 1 || !std::holds_alternative<Partners::AndroidObject>(args[0]) ||
            !std::get<Partners::AndroidObject>(args[0]))
            Refuse("Init", nlohmann::json::object(), "Init takes the current activity");
        // Refusing before the flag is set leaves the plug-in uninitialised, so later calls fail
        // too.
        if (state->options.initFails) Refuse("Init", nlohmann::json::object(), "no vibrator service");
        state->initialised = true;
        Journal("Init", nlohmann::json::object());
        return {};
    });
    bridge.DefineStatic(kClass, "IsSupported", [state](Args) -> AndroidValue {
        RequireInit(*state, "IsSupported");
        JournalText("IsSupported", ",\"supported\":{}", state->options.supported);
        return state->options.supported;
    });
    bridge.DefineStatic(kClass, "Vibrate", [state](Args args) -> AndroidValue {
        RequireInit(*state, "Vibrate");
        if (args.size() != 1 || !std::holds_alternative<std::int64_t>(args[0]))
            Refuse("Vibrate", nlohmann::json::object(), "Vibrate takes a long");
        const std::int64_t ms = std::get<std::int64_t>(args[0]);
        if (ms <= 0) Refuse("Vibrate", {{"ms", ms}}, "the duration must be positive");
        JournalText("Vibrate", ",\"ms\":{}", ms);
        return {};
    });
    bridge.DefineStatic(kClass, "VibratePattern", [state](Args args) -> AndroidValue {
        RequireInit(*state, "VibratePattern");
        if (args.size() != 2 || !std::holds_alternative<std::vector<std::int64_t>>(args[0]) ||
            !std::holds_alternative<std::int32_t>(args[1]))
            Refuse("VibratePattern", nlohmann::json::object(), "VibratePattern takes a long[] and an int");
        const auto& pattern = std::get<std::vector<std::int64_t>>(args[0]);
        const std::int32_t repeat = std::get<std::int32_t>(args[1]);
        // Builds the JSON only when a refusal needs it; the success path writes text instead.
        auto journaled = [&] { return nlohmann::json{{"pattern", pattern}, {"repeat", repeat}}; };
        // Must precede the repeat check, whose message computes size() - 1 and would wrap around
        // for an empty pattern.
        if (pattern.empty()) Refuse("VibratePattern", journaled(), "the pattern is empty");
        if (std::any_of(pattern.begin(), pattern.end(), [](std::int64_t t) { return t < 0; }))
            Refuse("VibratePattern", journaled(), "the pattern has a negative time");
        // A pattern of 3 entries accepts repeat from -1 to 2. The cast keeps the comparison
        // signed: against an unsigned size, -1 would convert to a huge value and be refused.
        if (repeat < -1 || repeat >= static_cast<std::int64_t>(pattern.size()))
            Refuse("VibratePattern", journaled(),
                   fmt::format("repeat {} is outside -1 to {}", repeat, pattern.size() - 1));
        JournalText("VibratePattern", ",\"pattern\":[{}],\"repeat\":{}", fmt::join(pattern, ","), repeat);
        return {};
    });
}

} // namespace Sandbox
