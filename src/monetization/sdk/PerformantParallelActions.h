#pragma once

#include "monetization/sdk/IDelayedActionService.h"
#include "monetization/sdk/ITickable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Monetization::Runtime::Utilities {

/// A stopwatch on the engine's real clock (unscaled, and exact in virtual time), counting
/// whole microseconds so that float noise in the clock never decides whether a delay is up.
class Stopwatch
{
public:
    static Stopwatch StartNew();

    void Restart();
    std::int64_t ElapsedMicroseconds() const;
    std::int64_t ElapsedMilliseconds() const { return ElapsedMicroseconds() / 1000; }
    /// The same against a reading of the real clock taken by the caller.
    std::int64_t ElapsedMicrosecondsAt(double realtime) const;

private:
    double start_ = 0;
};

/// The delayed-action service: each action runs once, on the main thread, at the first
/// tick after its delay of real seconds is up. Actions due in the same frame run from the
/// most recently added to the oldest; one added while a pass runs is first looked at in
/// the next frame.
class PerformantParallelActions : public IDelayedActionService, public ITickable
{
public:
    struct ActionData
    {
        std::function<void()> action;
        float delay;
        std::string actionName;
        Stopwatch stopwatch;
    };

    static constexpr std::size_t kInitialCapacity = 8;

    PerformantParallelActions();

    void AddAction(std::function<void()> action, float delay, std::string actionName) override;
    void Tick() override;

    std::size_t PendingCount() const { return _delayedActions.size(); }

private:
    std::vector<ActionData> _delayedActions;
    bool ticking_ = false;
};

} // namespace Monetization::Runtime::Utilities
