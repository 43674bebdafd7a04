#include "monetization/sdk/PerformantParallelActions.h"

#include "monetization/sdk/Message.h"
#include "platform/engine/Application.h"

#include <cmath>
#include <stdexcept>

namespace Monetization::Runtime::Utilities {

using Logger::Message;
using Logger::Tag;

namespace {
double RealNow()
{
    return Engine::Application::Current().Time().realtime();
}

std::int64_t ToMicroseconds(double seconds)
{
    return std::llround(seconds * 1e6);
}

// Compared in whole microseconds, as the stopwatch counts. A delay that is not a number
// never comes due.
bool IsDue(std::int64_t elapsedMicroseconds, float delay)
{
    return static_cast<double>(elapsedMicroseconds) >= std::round(static_cast<double>(delay) * 1e6);
}
} // namespace

Stopwatch Stopwatch::StartNew()
{
    Stopwatch watch;
    watch.Restart();
    return watch;
}

void Stopwatch::Restart()
{
    start_ = RealNow();
}

std::int64_t Stopwatch::ElapsedMicroseconds() const
{
    return ElapsedMicrosecondsAt(RealNow());
}

std::int64_t Stopwatch::ElapsedMicrosecondsAt(double realtime) const
{
    return ToMicroseconds(realtime - start_);
}

PerformantParallelActions::PerformantParallelActions()
{
    _delayedActions.reserve(kInitialCapacity);
}

void PerformantParallelActions::AddAction(std::function<void()> action, float delay, std::string actionName)
{
    if (!action) return;
    ActionData data{std::move(action), delay, std::move(actionName), Stopwatch::StartNew()};
    if (!data.actionName.empty()) {
        Message::LogFormat(Tag::SDK, "Added action '{}' to be invoked after {}s delay", data.actionName,
                           delay);
    }
    _delayedActions.push_back(std::move(data));
}

void PerformantParallelActions::Tick()
{
    // A Tick from inside an action leaves the list to the walk that is running.
    if (ticking_) return;
    ticking_ = true;
    // Backwards, so that taking an entry out moves only entries already looked at, and
    // entries appended by a running action wait for the next frame.
    // The real clock moves once per frame, so one reading serves the whole walk.
    const double now = RealNow();
    for (std::size_t i = _delayedActions.size(); i-- > 0;) {
        ActionData& entry = _delayedActions[i];
        const std::int64_t elapsed = entry.stopwatch.ElapsedMicrosecondsAt(now);
        if (!IsDue(elapsed, entry.delay)) continue;
        if (!entry.actionName.empty()) {
            Message::LogFormat(Tag::SDK, "Invoking action '{}', Elapsed {} milliseconds", entry.actionName,
                               elapsed / 1000);
        }
        // Out of the list before it runs: a throwing action must not come due again every frame.
        std::function<void()> action = std::move(entry.action);
        _delayedActions.erase(_delayedActions.begin() + static_cast<std::ptrdiff_t>(i));
        try {
            action();
        } catch (const std::exception& e) {
            Message::LogException(Tag::SDK, e);
        } catch (...) {
            Message::LogException(Tag::SDK, std::runtime_error("an exception that is not a std::exception"));
        }
    }
    ticking_ = false;
}

} // namespace Monetization::Runtime::Utilities
