#pragma once

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

using SubscriptionId = std::uint64_t;

/// A typed event with a list of subscribers, raised on the main thread. A subscription
/// tied to an owner is skipped and dropped once the owner is destroyed. Subscribing or
/// unsubscribing while the event is being raised is defined: new subscribers are first
/// called at the next raise, removed ones are not called again. A handler that throws is
/// logged and the raise goes on. Copying an event copies no subscribers (a copied
/// component starts with none).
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
        if (!slots_) return;
        for (auto& s : *slots_)
            if (s.id == id) s.alive = false;
        Compact();
    }
    /// Drops every subscription of this owner.
    void UnsubscribeAll(const Object& owner)
    {
        if (!slots_) return;
        for (auto& s : *slots_)
            if (s.owner.get() == owner.anchor().get()) s.alive = false;
        Compact();
    }
    void Clear()
    {
        if (!slots_) return;
        for (auto& s : *slots_) s.alive = false;
        Compact();
    }

    void Raise(Args... args)
    {
        if (!slots_) return;
        ++raising_;
        const std::size_t count = slots_->size();
        for (std::size_t i = 0; i < count; ++i) {
            Slot& s = (*slots_)[i];
            if (!s.alive) continue;
            if (s.owner && !s.owner->target) {
                s.alive = false;
                continue;
            }
            try {
                s.handler(args...);
            } catch (...) {
                Debug::LogCurrentException("Event handler");
            }
        }
        --raising_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    std::size_t SubscriberCount() const
    {
        std::size_t n = 0;
        if (!slots_) return n;
        for (auto& s : *slots_)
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
        if (!slots_) slots_ = std::make_unique<std::deque<Slot>>();
        slots_->push_back({id, std::move(owner), std::move(handler)});
        return id;
    }
    void Compact()
    {
        if (raising_ > 0 || !slots_) return;
        std::erase_if(*slots_, [](const Slot& s) { return !s.alive || (s.owner && !s.owner->target); });
    }

    // A deque keeps references stable while handlers subscribe during a raise. Made on the
    // first subscription: an empty deque allocates, and most events of a scene never get one.
    std::unique_ptr<std::deque<Slot>> slots_;
    SubscriptionId nextId_ = 1;
    int raising_ = 0;
};

/// The same for events raised from any thread. Handlers run on the raising thread,
/// outside the lock, so a handler may subscribe, unsubscribe or raise again. Removal is
/// final: once Unsubscribe returns, the handler is not running on another thread and is
/// never called again. Unsubscribe therefore waits for calls under way on other threads
/// (not for those on its own thread, so a handler may remove itself): do not call it while
/// holding a lock that the handler takes.
template <class... Args>
class ThreadSafeEvent
{
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler)
    {
        std::lock_guard lock(mutex_);
        SubscriptionId id = nextId_++;
        slots_.push_back(std::make_shared<Slot>(id, std::move(handler)));
        return id;
    }
    void Unsubscribe(SubscriptionId id)
    {
        std::unique_lock lock(mutex_);
        auto it = std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->id == id; });
        if (it == slots_.end()) return;
        std::shared_ptr<Slot> slot = *it;
        slots_.erase(it);
        slot->removed = true;
        const auto self = std::this_thread::get_id();
        idle_.wait(lock, [&] {
            return std::all_of(slot->callers.begin(), slot->callers.end(), [&](auto t) { return t == self; });
        });
    }
    void Raise(Args... args)
    {
        std::vector<std::shared_ptr<Slot>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = slots_;
        }
        const auto self = std::this_thread::get_id();
        for (auto& slot : snapshot) {
            {
                std::lock_guard lock(mutex_);
                if (slot->removed) continue;
                slot->callers.push_back(self);
            }
            try {
                slot->handler(args...);
            } catch (...) {
                Debug::LogCurrentException("Event handler");
            }
            std::lock_guard lock(mutex_);
            slot->callers.erase(std::find(slot->callers.begin(), slot->callers.end(), self));
            if (slot->removed) idle_.notify_all();
        }
    }
    std::size_t SubscriberCount() const
    {
        std::lock_guard lock(mutex_);
        return slots_.size();
    }

private:
    struct Slot
    {
        Slot(SubscriptionId slotId, Handler h) : id(slotId), handler(std::move(h)) {}
        SubscriptionId id;
        Handler handler;
        bool removed = false;
        // Threads inside this handler now; one entry per call, so nested raises count twice.
        std::vector<std::thread::id> callers;
    };
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<std::shared_ptr<Slot>> slots_;
    SubscriptionId nextId_ = 1;
};

} // namespace Engine
