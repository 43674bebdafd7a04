#include "monetization/sdk/CustomDispatcher.h"

#include "monetization/sdk/Message.h"
#include "monetization/sdk/TypeName.h"
#include "platform/partners/AppMetrica.h"

#include <stdexcept>

namespace Monetization::Runtime::Utilities {

using Logger::Message;
using Logger::Tag;

void CustomDispatcher::Enqueue(std::function<void()> action)
{
    std::lock_guard lock(lock_);
    adEventsQueue.push_back(std::move(action));
    // Only this lock's holders write the flag, so it can be read here without a fence, and
    // only the first action of a batch pays for the fenced write.
    if (adEventsQueueEmpty.load(std::memory_order_relaxed))
        adEventsQueueEmpty.store(false, std::memory_order_seq_cst);
}

void CustomDispatcher::Tick()
{
    if (adEventsQueueEmpty.load(std::memory_order_seq_cst)) return;
    // A Tick from inside an action leaves the work to the pass that is running.
    if (ticking_) return;
    ticking_ = true;
    // The flag is false exactly while the queue holds something, so it also tells, without
    // the lock, whether the actions just run enqueued more.
    do {
        {
            std::lock_guard lock(lock_);
            adEventsQueue.swap(running_);
            adEventsQueueEmpty.store(true, std::memory_order_seq_cst);
        }
        for (const auto& action : running_)
            Run(action);
        running_.clear();
    } while (!adEventsQueueEmpty.load(std::memory_order_seq_cst));
    ticking_ = false;
}

void CustomDispatcher::Run(const std::function<void()>& action) noexcept
{
    if (!action) return;
    const auto report = [](const std::exception& e) {
        try {
            Message::LogException(Tag::Dispatcher, e);
            Partners::Get<Partners::IAppMetrica>().ReportUnhandledException(
                {QualifiedTypeName(typeid(e)), e.what(), std::string()});
        } catch (...) {
            // Reporting a failure must not end the pass either.
        }
    };
    try {
        action();
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("an exception that is not a std::exception"));
    }
}

} // namespace Monetization::Runtime::Utilities
