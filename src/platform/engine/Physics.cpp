#include "platform/engine/Physics.h"

#include "platform/engine/Application.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

bool Bounds::Intersects(const Bounds& o) const
{
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
}

namespace {
// Inlined into the tick's walk: the call and its spills cost a good part of the sums.
[[gnu::always_inline]] inline Bounds BoxOf(const Collider& c)
{
    const GameObject& o = c.gameObject();
    const Vec3 scale = o.lossyScale();
    const Vec3 mid = o.position() + c.center * scale;
    const Vec3 half{std::abs(c.size.x * scale.x) / 2, std::abs(c.size.y * scale.y) / 2,
                    std::abs(c.size.z * scale.z) / 2};
    return {mid - half, mid + half};
}
} // namespace

Bounds Collider::bounds() const
{
    return BoxOf(*this);
}

void Collider::Awake()
{
    PhysicsSystem::Get().Register(*this);
}

PhysicsSystem::PhysicsSystem() : tick_(Application::Phase::BeforeUpdate, [this] { Tick(); })
{}

PhysicsSystem& PhysicsSystem::Get()
{
    return Application::Current().Context<PhysicsSystem>();
}

namespace {
/// Calls the hook on every active and enabled component of `object`, as they are now.
template <class Hook> void NotifyObject(GameObject& object, Collider& other, Hook hook)
{
    std::vector<std::shared_ptr<Anchor>> targets;
    for (auto& c : object.components())
        targets.push_back(c->anchor());
    auto otherAnchor = other.anchor();
    for (auto& a : targets) {
        if (!otherAnchor->target) return; // the handlers destroyed the collider
        if (auto* c = static_cast<Component*>(a->target); c && c->isActiveAndEnabled()) hook(*c, other);
    }
}
} // namespace

bool PhysicsSystem::SameContacts() const
{
    if (now_.size() != contacts_.size()) return false;
    // By anchor: a destroyed collider's address may be reused, its anchor cannot while held here.
    for (std::size_t i = 0; i < now_.size(); ++i)
        if (contacts_[i].trigger.get() != now_[i].trigger->anchorIfMade() ||
            contacts_[i].other.get() != now_[i].other->anchorIfMade())
            return false;
    return true;
}

void PhysicsSystem::Tick()
{
    // One walk fills the entries in place and compares each with what the last tick saw
    // there: a built-and-copied entry, or a second pass over the colliders, costs more than
    // the rest of a quiet frame. Sized beforehand, the walk writes through a plain pointer.
    if (seen_.size() < colliders_.Held()) seen_.resize(colliders_.Held());
    Seen* const entries = seen_.data();
    const std::size_t before = seenCount_;
    std::size_t n = 0;
    bool sorted = true, unchanged = true;
    std::uint64_t lastId = 0; // ids start at 1
    colliders_.ForEach([&](Collider& c) {
        if (!c.isActiveAndEnabled()) return;
        // Colliders register when they wake; ids rise with creation, which is the order promised.
        const std::uint64_t id = c.instanceId();
        sorted = sorted && lastId < id;
        lastId = id;
        const Seen now{&c, id, c.isTrigger, BoxOf(c)};
        Seen& s = entries[n];
        unchanged = unchanged && n < before && s.SameAs(now);
        s = now;
        ++n;
    });
    seenCount_ = n;
    // The same colliders in the same places touch as they did: nothing begins or ends.
    if (unchanged && n == before) return;

    // The entries stay in walk order, for the next tick to compare; the search goes by
    // creation order, which the walk only lacks once a collider woke after a younger one.
    const Seen* search = entries;
    if (!sorted) {
        ordered_.assign(entries, entries + n);
        std::sort(ordered_.begin(), ordered_.end(), [](const Seen& x, const Seen& y) { return x.id < y.id; });
        search = ordered_.data();
    }
    triggers_.clear();
    others_.clear();
    for (std::size_t i = 0; i < n; ++i) (search[i].isTrigger ? triggers_ : others_).push_back(i);
    now_.clear();
    for (std::size_t t : triggers_) {
        const Seen& trigger = search[t];
        for (std::size_t o : others_) {
            const Seen& other = search[o];
            if (&other.collider->gameObject() != &trigger.collider->gameObject() && trigger.box.Intersects(other.box))
                now_.push_back({trigger.collider, other.collider});
        }
    }
    // Things moved, but the same pairs touch as before, in the same order: nothing begins or ends.
    if (SameContacts()) return;
    auto same = [](const Contact& a, const Contact& b) {
        return a.trigger == b.trigger && a.other == b.other;
    };
    auto contains = [&](const std::vector<Contact>& list, const Contact& c) {
        return std::any_of(list.begin(), list.end(), [&](const Contact& x) { return same(x, c); });
    };
    auto stillLive = [](const Contact& c) {
        return c.trigger->target && c.other->target && c.triggerCollider->isActiveAndEnabled() &&
               c.otherCollider->isActiveAndEnabled();
    };

    before_.swap(contacts_);
    contacts_.clear();
    for (const Pair& p : now_) contacts_.push_back({p.trigger->anchor(), p.other->anchor(), p.trigger, p.other});
    for (auto& c : before_) {
        if (contains(contacts_, c) || !stillLive(c)) continue;
        NotifyObject(c.triggerCollider->gameObject(), *c.otherCollider, ComponentHooks::TriggerExit);
        if (stillLive(c))
            NotifyObject(c.otherCollider->gameObject(), *c.triggerCollider, ComponentHooks::TriggerExit);
    }
    for (auto& c : contacts_) {
        if (contains(before_, c) || !stillLive(c)) continue;
        NotifyObject(c.triggerCollider->gameObject(), *c.otherCollider, ComponentHooks::TriggerEnter);
        if (stillLive(c))
            NotifyObject(c.otherCollider->gameObject(), *c.triggerCollider, ComponentHooks::TriggerEnter);
    }
    // Nothing held past the tick: anchors of destroyed colliders are freed.
    before_.clear();
}

} // namespace Engine
