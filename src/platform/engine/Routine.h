#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

struct Anchor;

/// What a suspended routine waits for. Each wait names its clock.
namespace Wait {
struct NextFrame {};
struct GameTime { double until; };
struct RealTime { double until; };
struct Condition { std::function<bool()> done; };
} // namespace Wait
using WaitState = std::variant<Wait::NextFrame, Wait::GameTime, Wait::RealTime, Wait::Condition>;

/// Shared by a root routine and the routines it awaits: which frame to resume, and on what.
struct RoutineState
{
    std::coroutine_handle<> leaf;
    WaitState wait = Wait::NextFrame{};
    bool done = false;
    bool stopped = false;
    std::int64_t lastRunFrame = -1;
};

/// A timed routine: a C++20 coroutine that suspends on `co_await WaitForSeconds{s}`,
/// `WaitForSecondsRealtime{s}`, `NextFrame{}`, `WaitUntil{pred}` or another `Routine`.
/// It runs synchronously up to its first wait when started, and is then resumed by the
/// engine's routine scheduler.
class [[nodiscard]] Routine
{
public:
    struct promise_type
    {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                auto& p = h.promise();
                if (p.continuation) {
                    p.state->leaf = p.continuation;
                    return p.continuation;
                }
                p.state->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    /// Awaiting a routine runs it at once and resumes the caller when it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller)
    {
        auto& p = handle_.promise();
        p.state = caller.promise().state;
        p.continuation = caller;
        p.state->leaf = handle_;
        p.state->wait = Wait::NextFrame{};
        return handle_;
    }
    void await_resume()
    {
        if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
    }

private:
    void Destroy()
    {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace Detail {
/// Sets the wait of the awaiting routine; resumption is the scheduler's job.
template <class W>
struct WaitAwaiter
{
    W wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h)
    {
        h.promise().state->leaf = h;
        h.promise().state->wait = std::move(wait);
    }
    void await_resume() const noexcept {}
};
double GameTimeNow();
double RealTimeNow();
} // namespace Detail

/// Waits this many seconds of game time (stretches while the time scale is below 1).
struct WaitForSeconds
{
    float seconds;
    auto operator co_await() const { return Detail::WaitAwaiter<Wait::GameTime>{{Detail::GameTimeNow() + seconds}}; }
};
/// Waits this many seconds of real, unscaled time.
struct WaitForSecondsRealtime
{
    float seconds;
    auto operator co_await() const { return Detail::WaitAwaiter<Wait::RealTime>{{Detail::RealTimeNow() + seconds}}; }
};
/// Resumes in the next frame.
struct NextFrame
{
    auto operator co_await() const { return Detail::WaitAwaiter<Wait::NextFrame>{}; }
};
/// Resumes in the first frame in which the condition holds (checked once per frame).
struct WaitUntil
{
    std::function<bool()> condition;
    auto operator co_await() const { return Detail::WaitAwaiter<Wait::Condition>{{condition}}; }
};

/// Identifies a started routine, for stopping it.
struct RoutineHandle
{
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

/// Runs routines and delayed calls from the engine's own tick, after the components' Update.
/// Each belongs to an owner (a component or a scene) and dies with it.
class RoutineScheduler
{
public:
    /// Owners are identified by anchor (a component) or by a scene handle.
    struct Owner
    {
        std::shared_ptr<Anchor> anchor;
        int scene = -1;
    };

    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Owner owner);
    void Stop(RoutineHandle handle);
    /// Stops the owner's routines; its delayed calls are cancelled apart (CancelInvoke).
    void StopOwnedBy(const Anchor* anchor);
    void StopOwnedByScene(int scene);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;

    void Invoke(Owner owner, std::string name, double delay, double repeatRate, std::function<void()> action);
    void CancelInvoke(const Anchor* anchor, const std::string* name);
    bool IsInvoking(const Anchor* anchor, const std::string* name) const;

    /// One frame's pass: resumes every routine whose wait is over, then runs due calls.
    void Tick(double gameTime, double realTime, std::int64_t frame);
    /// Destroys everything at once (application teardown).
    void Clear();

private:
    struct Entry
    {
        std::uint64_t id;
        Routine::Handle root;
        std::unique_ptr<RoutineState> state;
        Owner owner;
    };
    struct Call
    {
        Owner owner;
        std::string name;
        double due;
        double repeatRate;
        std::shared_ptr<const std::function<void()>> action; // shared, so a run copies no closure
        std::int64_t createdFrame;
        bool cancelled = false;
    };
    bool OwnerGone(const Owner& owner) const;
    void Resume(Entry& entry);
    void Finish(Entry& entry);

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    std::vector<Call> calls_;
    std::uint64_t nextId_ = 1;
    bool ticking_ = false;
    std::int64_t frame_ = 0;
};

} // namespace Engine
