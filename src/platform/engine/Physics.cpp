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

Bounds Collider::bounds() const
{
    const GameObject& o = gameObject();
    const Vec3 scale = o.lossyScale();
    const Vec3 mid = o.position() + center * scale;
    const Vec3 half{std::abs(size.x * scale.x) / 2, std::abs(size.y * scale.y) / 2,
                    std::abs(size.z * scale.z) / 2};
    return {mid - half, mid + half};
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

void PhysicsSystem::Tick()
{
    live_.clear();
    colliders_.ForEach([&](Collider& c) {
        if (c.isActiveAndEnabled()) live_.push_back(&c);
    });
    // Colliders register when they wake; ids rise with creation, which is the order promised.
    std::sort(live_.begin(), live_.end(),
              [](const Collider* a, const Collider* b) { return a->instanceId() < b->instanceId(); });
    boxes_.clear();
    for (auto* c : live_) boxes_.push_back(c->bounds());

    now_.clear();
    for (std::size_t t = 0; t < live_.size(); ++t) {
        Collider* trigger = live_[t];
        if (!trigger->isTrigger) continue;
        for (std::size_t o = 0; o < live_.size(); ++o) {
            Collider* other = live_[o];
            if (!other->isTrigger && &other->gameObject() != &trigger->gameObject() && boxes_[t].Intersects(boxes_[o]))
                now_.push_back({trigger->anchor(), other->anchor(), trigger, other});
        }
    }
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
    contacts_.assign(now_.begin(), now_.end());
    for (auto& c : before_) {
        if (contains(now_, c) || !stillLive(c)) continue;
        NotifyObject(c.triggerCollider->gameObject(), *c.otherCollider, ComponentHooks::TriggerExit);
        if (stillLive(c))
            NotifyObject(c.otherCollider->gameObject(), *c.triggerCollider, ComponentHooks::TriggerExit);
    }
    for (auto& c : now_) {
        if (contains(before_, c) || !stillLive(c)) continue;
        NotifyObject(c.triggerCollider->gameObject(), *c.otherCollider, ComponentHooks::TriggerEnter);
        if (stillLive(c))
            NotifyObject(c.otherCollider->gameObject(), *c.triggerCollider, ComponentHooks::TriggerEnter);
    }
    // Nothing held past the tick: anchors of destroyed colliders are freed.
    before_.clear();
    now_.clear();
}

} // namespace Engine
