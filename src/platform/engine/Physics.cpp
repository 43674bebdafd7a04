#include "platform/engine/Physics.h"

#include "platform/engine/Application.h"

#include <algorithm>
#include <cmath>

namespace Engine {

bool Bounds::Intersects(const Bounds& o) const
{
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
}

namespace {
// Inlined into the tick, which then writes the box straight into its entry.
inline Bounds BoxOf(const Collider& c)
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
    // One walk fills the entries in place: a built-and-copied entry, or a second pass over
    // the colliders, costs more than the rest of a quiet frame.
    std::size_t n = 0;
    bool sorted = true;
    colliders_.ForEach([&](Collider& c) {
        if (!c.isActiveAndEnabled()) return;
        if (n == seen_.size()) seen_.emplace_back();
        Seen& s = seen_[n];
        // Colliders register when they wake; ids rise with creation, which is the order promised.
        sorted = sorted && (n == 0 || seen_[n - 1].id < c.instanceId());
        s.collider = &c;
        s.id = c.instanceId();
        s.isTrigger = c.isTrigger;
        s.box = BoxOf(c);
        ++n;
    });
    seen_.resize(n);
    if (!sorted) std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
    // The same colliders in the same places touch as they did: nothing begins or ends.
    if (seen_ == lastSeen_) return;
    seen_.swap(lastSeen_);

    triggers_.clear();
    others_.clear();
    for (std::size_t i = 0; i < lastSeen_.size(); ++i) (lastSeen_[i].isTrigger ? triggers_ : others_).push_back(i);
    now_.clear();
    for (std::size_t t : triggers_) {
        const Seen& trigger = lastSeen_[t];
        for (std::size_t o : others_) {
            const Seen& other = lastSeen_[o];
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
