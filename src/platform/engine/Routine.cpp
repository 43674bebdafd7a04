#include "platform/engine/Routine.h"

#include "platform/engine/Application.h"

#include <algorithm>

namespace Engine {

namespace Detail {
double GameTimeNow() { return Application::Current().Time().time(); }
double RealTimeNow() { return Application::Current().Time().realtime(); }
} // namespace Detail

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Owner owner)
{
    if (!routine.valid()) return {};
    Entry entry{nextId_++, routine.Release(), std::make_unique<RoutineState>(), std::move(owner)};
    entry.root.promise().state = entry.state.get();
    entry.state->leaf = entry.root;
    entry.state->lastRunFrame = frame_;
    RoutineHandle handle{entry.id};
    // Runs synchronously up to its first wait, as a started routine does.
    Resume(entry);
    if (entry.state->done) {
        Finish(entry);
        return handle;
    }
    (ticking_ ? added_ : entries_).push_back(std::move(entry));
    return handle;
}

void RoutineScheduler::Resume(Entry& entry)
{
    entry.state->lastRunFrame = frame_;
    entry.state->leaf.resume();
    if (entry.root.done()) entry.state->done = true;
}

void RoutineScheduler::Finish(Entry& entry)
{
    if (entry.root) {
        if (entry.root.done() && entry.root.promise().exception) {
            try {
                std::rethrow_exception(entry.root.promise().exception);
            } catch (...) {
                Debug::LogCurrentException("Routine");
            }
        }
        entry.root.destroy();
        entry.root = {};
    }
}

void RoutineScheduler::Stop(RoutineHandle handle)
{
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == handle.id) e.state->stopped = true;
}

void RoutineScheduler::StopOwnedBy(const Anchor* anchor)
{
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.owner.anchor.get() == anchor) e.state->stopped = true;
}

void RoutineScheduler::StopOwnedByScene(int scene)
{
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.owner.scene == scene && !e.owner.anchor) e.state->stopped = true;
    for (auto& c : calls_)
        if (c.owner.scene == scene && !c.owner.anchor) c.cancelled = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const
{
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.id == handle.id) return !e.state->stopped && !e.state->done && !OwnerGone(e.owner);
    return false;
}

std::size_t RoutineScheduler::RunningCount() const
{
    std::size_t n = 0;
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (!e.state->stopped && !e.state->done && !OwnerGone(e.owner)) ++n;
    return n;
}

bool RoutineScheduler::OwnerGone(const Owner& owner) const { return owner.anchor && !owner.anchor->target; }

void RoutineScheduler::Invoke(Owner owner, std::string name, double delay, double repeatRate,
                              std::function<void()> action)
{
    double now = Application::Current().Time().time();
    calls_.push_back({std::move(owner), std::move(name), now + std::max(0.0, delay), repeatRate,
                      std::make_shared<const std::function<void()>>(std::move(action)), frame_});
}

void RoutineScheduler::CancelInvoke(const Anchor* anchor, const std::string* name)
{
    for (auto& c : calls_)
        if (c.owner.anchor.get() == anchor && (!name || c.name == *name)) c.cancelled = true;
}

bool RoutineScheduler::IsInvoking(const Anchor* anchor, const std::string* name) const
{
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.owner.anchor.get() == anchor && (!name || c.name == *name) && !OwnerGone(c.owner);
    });
}

void RoutineScheduler::Tick(double gameTime, double realTime, std::int64_t frame)
{
    frame_ = frame;
    ticking_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto& e = entries_[i];
        auto& st = *e.state;
        if (st.stopped || st.done || OwnerGone(e.owner) || st.lastRunFrame >= frame) continue;
        bool ready = std::visit(
            [&](auto& w) {
                using W = std::decay_t<decltype(w)>;
                if constexpr (std::is_same_v<W, Wait::NextFrame>) return true;
                else if constexpr (std::is_same_v<W, Wait::GameTime>) return gameTime >= w.until;
                else if constexpr (std::is_same_v<W, Wait::RealTime>) return realTime >= w.until;
                else return !w.done || w.done();
            },
            st.wait);
        if (ready) Resume(e);
    }
    ticking_ = false;

    std::erase_if(entries_, [&](Entry& e) {
        bool gone = e.state->stopped || e.state->done || OwnerGone(e.owner);
        if (gone) Finish(e);
        return gone;
    });
    for (auto& e : added_) entries_.push_back(std::move(e));
    added_.clear();

    const std::size_t count = calls_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (calls_[i].cancelled || OwnerGone(calls_[i].owner) || calls_[i].createdFrame >= frame ||
            gameTime < calls_[i].due)
            continue;
        // Held by a second owner while it runs: the action may schedule calls, which moves calls_.
        auto action = calls_[i].action;
        if (calls_[i].repeatRate > 0) {
            calls_[i].due += calls_[i].repeatRate;
        } else {
            calls_[i].cancelled = true;
        }
        if (*action) (*action)();
    }
    std::erase_if(calls_, [&](const Call& c) { return c.cancelled || OwnerGone(c.owner); });
}

void RoutineScheduler::Clear()
{
    for (auto* list : {&entries_, &added_}) {
        for (auto& e : *list)
            if (e.root) e.root.destroy();
        list->clear();
    }
    calls_.clear();
}

} // namespace Engine
