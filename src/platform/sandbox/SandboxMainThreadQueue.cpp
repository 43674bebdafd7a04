#include "platform/sandbox/SandboxMainThreadQueue.h"

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxDueWork.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace Sandbox {

struct MainThreadQueue::State
{
    struct Item
    {
        double due;
        std::uint64_t order;
        std::function<void()> completion;
    };
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    mutable std::mutex mutex;
    std::vector<Item> items;
    std::uint64_t nextOrder = 0;
    // The earliest due of `items` (infinity when empty): written under the mutex, read by
    // each frame without it. A post from another thread is seen by the next frame.
    std::atomic<double> earliest = kNever;

    void RunDue(double now)
    {
        // Most frames nothing is due: they take no lock and cost no allocation.
        if (earliest.load(std::memory_order_acquire) > now) return;
        std::vector<Item> due;
        {
            std::lock_guard lock(mutex);
            earliest.store(TakeDue(items, now, due), std::memory_order_relaxed);
        }
        // Outside the lock: a completion may post the next step of its own chain.
        for (auto& item : due) item.completion();
    }
};

MainThreadQueue::MainThreadQueue() : state_(std::make_shared<State>())
{
    // The queue may go before the application does: the tick keeps the state, which the
    // queue empties as it goes, so a frame after that finds nothing due. Holding it
    // strongly spares every frame a weak pointer's lock.
    auto& app = Engine::Application::Current();
    app.AddTick(Engine::Application::Phase::Input,
                [state = state_, &app] { state->RunDue(app.Time().realtime() + 1e-9); });
}

MainThreadQueue::~MainThreadQueue()
{
    std::lock_guard lock(state_->mutex);
    state_->items.clear();
    state_->earliest = State::kNever;
}

void MainThreadQueue::Post(double delaySeconds, std::function<void()> completion)
{
    const double now = Engine::Application::Current().Time().realtime();
    const double due = now + std::max(0.0, delaySeconds);
    std::lock_guard lock(state_->mutex);
    state_->items.push_back({due, state_->nextOrder++, std::move(completion)});
    if (due < state_->earliest.load(std::memory_order_relaxed))
        state_->earliest.store(due, std::memory_order_release);
}

std::size_t MainThreadQueue::Pending() const
{
    std::lock_guard lock(state_->mutex);
    return state_->items.size();
}

} // namespace Sandbox
