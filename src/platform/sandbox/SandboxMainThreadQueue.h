#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Sandbox {

/// Completions a sandbox SDK promises on the main thread: each is posted with a delay on
/// the engine's real clock and runs in the first frame at or after it (at the start of the
/// frame, before any component), in due order and, at equal times, in posting order. So a
/// latency in virtual time is deterministic, and a test steps frames until it is due.
/// Post from any thread. Completions still pending when the queue is destroyed never run.
class MainThreadQueue
{
public:
    MainThreadQueue();
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void Post(double delaySeconds, std::function<void()> completion);
    std::size_t Pending() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace Sandbox
