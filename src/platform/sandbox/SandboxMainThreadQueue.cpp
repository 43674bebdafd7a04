#include "platform/sandbox/SandboxMainThreadQueue.h"

#include "platform/engine/Application.h"

#include <algorithm>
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
    mutable std::mutex mutex;
    std::vector<Item> items;
    std::uint64_t nextOrder = 0;

    void RunDue(double now)
    {
        std::vector<Item> due;
        {
            std::lock_guard lock(mutex);
            // Most frames nothing is due: look before splitting, so they cost no allocation.
            if (std::none_of(items.begin(), items.end(), [now](const Item& item) { return !(item.due > now); }))
                return;
            // A plain split (not std::stable_partition, whose temporary buffer trips the
            // address sanitizer with this standard library).
            std::vector<Item> later;
            for (auto& item : items) (item.due > now ? later : due).push_back(std::move(item));
            items = std::move(later);
        }
        std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        // Outside the lock: a completion may post the next step of its own chain.
        for (auto& item : due) item.completion();
    }
};

MainThreadQueue::MainThreadQueue() : state_(std::make_shared<State>())
{
    // The tick holds the state weakly: the queue may go before the application does.
    std::weak_ptr<State> weak = state_;
    auto& app = Engine::Application::Current();
    app.AddTick(Engine::Application::Phase::Input, [weak, &app] {
        if (auto state = weak.lock()) state->RunDue(app.Time().realtime() + 1e-9);
    });
}

MainThreadQueue::~MainThreadQueue()
{
    std::lock_guard lock(state_->mutex);
    state_->items.clear();
}

void MainThreadQueue::Post(double delaySeconds, std::function<void()> completion)
{
    const double now = Engine::Application::Current().Time().realtime();
    std::lock_guard lock(state_->mutex);
    state_->items.push_back({now + std::max(0.0, delaySeconds), state_->nextOrder++, std::move(completion)});
}

std::size_t MainThreadQueue::Pending() const
{
    std::lock_guard lock(state_->mutex);
    return state_->items.size();
}

} // namespace Sandbox
