#pragma once

#include "platform/engine/Object.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

using SubscriptionId = std::uint64_t;

/// A typed event with a list of subscribers, raised on the main thread. A subscription
/// tied to an owner is skipped and dropped once the owner is destroyed. Subscribing or
/// unsubscribing while the event is being raised is defined: new subscribers are first
/// called at the next raise, removed ones are not called again. Copying an event copies
/// no subscribers (a copied component starts with none).
template <class... Args>
class Event
{
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    SubscriptionId Subscribe(Handler handler) { return Add(nullptr, std::move(handler)); }
    SubscriptionId Subscribe(const Object& owner, Handler handler) { return Add(owner.anchor(), std::move(handler)); }
    void Unsubscribe(SubscriptionId id)
    {
        for (auto& s : slots_)
            if (s.id == id) s.alive = false;
        Compact();
    }
    /// Drops every subscription of this owner.
    void UnsubscribeAll(const Object& owner)
    {
        for (auto& s : slots_)
            if (s.owner.get() == owner.anchor().get()) s.alive = false;
        Compact();
    }
    void Clear()
    {
        for (auto& s : slots_) s.alive = false;
        Compact();
    }

    void Raise(Args... args)
    {
        ++raising_;
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Slot& s = slots_[i];
            if (!s.alive) continue;
            if (s.owner && !s.owner->target) {
                s.alive = false;
                continue;
            }
            s.handler(args...);
        }
        --raising_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    std::size_t SubscriberCount() const
    {
        std::size_t n = 0;
        for (auto& s : slots_)
            if (s.alive && (!s.owner || s.owner->target)) ++n;
        return n;
    }

private:
    struct Slot
    {
        SubscriptionId id;
        std::shared_ptr<Anchor> owner;
        Handler handler;
        bool alive = true;
    };
    SubscriptionId Add(std::shared_ptr<Anchor> owner, Handler handler)
    {
        SubscriptionId id = nextId_++;
        slots_.push_back({id, std::move(owner), std::move(handler)});
        return id;
    }
    void Compact()
    {
        if (raising_ == 0) std::erase_if(slots_, [](const Slot& s) { return !s.alive || (s.owner && !s.owner->target); });
    }

    // A deque keeps references stable while handlers subscribe during a raise.
    std::deque<Slot> slots_;
    SubscriptionId nextId_ = 1;
    int raising_ = 0;
};

/// The same for events raised from any thread. Handlers run on the raising thread,
/// outside the lock, so a handler may subscribe or raise again.
template <class... Args>
class ThreadSafeEvent
{
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler)
    {
        std::lock_guard lock(mutex_);
        SubscriptionId id = nextId_++;
        slots_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Unsubscribe(SubscriptionId id)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(slots_, [&](const Slot& s) { return s.id == id; });
    }
    void Raise(Args... args)
    {
        std::vector<std::shared_ptr<Handler>> handlers;
        {
            std::lock_guard lock(mutex_);
            handlers.reserve(slots_.size());
            for (auto& s : slots_) handlers.push_back(s.handler);
        }
        for (auto& h : handlers) (*h)(args...);
    }
    std::size_t SubscriberCount() const
    {
        std::lock_guard lock(mutex_);
        return slots_.size();
    }

private:
    struct Slot
    {
        SubscriptionId id;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    SubscriptionId nextId_ = 1;
};

} // namespace Engine
