#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Monetization::Runtime::Analytics {

/// A subscriber list that any thread may add to, remove from and raise. Raising calls the
/// handlers subscribed at that moment, in subscription order, outside the list's lock, so
/// a handler may subscribe or unsubscribe. A handler that throws does not stop the others:
/// `onError` gets the exception and the walk goes on.
template <class... Args> class HandlerList
{
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Add(Handler handler)
    {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<Entries>(*entries_);
        next->emplace_back(++lastId_, std::make_shared<const Handler>(std::move(handler)));
        entries_ = std::move(next);
        return lastId_;
    }
    void Remove(Id id)
    {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<Entries>();
        for (const auto& entry : *entries_)
            if (entry.first != id) next->push_back(entry);
        entries_ = std::move(next);
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        entries_ = std::make_shared<Entries>();
    }
    bool HasHandlers() const
    {
        std::lock_guard lock(mutex_);
        return !entries_->empty();
    }
    void Raise(const std::function<void(const std::exception&)>& onError, Args... args) const
    {
        std::shared_ptr<const Entries> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (const auto& [id, handler] : *snapshot) {
            try {
                if (*handler) (*handler)(args...);
            } catch (const std::exception& e) {
                if (onError) onError(e);
            }
        }
    }

private:
    using Entries = std::vector<std::pair<Id, std::shared_ptr<const Handler>>>;
    mutable std::mutex mutex_;
    std::shared_ptr<const Entries> entries_ = std::make_shared<Entries>();
    Id lastId_ = 0;
};

} // namespace Monetization::Runtime::Analytics
