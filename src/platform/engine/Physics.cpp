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
    std::vector<Collider*> live;
    for (auto* c : colliders_.Live())
        if (c->isActiveAndEnabled()) live.push_back(c);
    // Colliders register when they wake; ids rise with creation, which is the order promised.
    std::sort(live.begin(), live.end(),
              [](const Collider* a, const Collider* b) { return a->instanceId() < b->instanceId(); });

    std::vector<Contact> now;
    for (auto* trigger : live) {
        if (!trigger->isTrigger) continue;
        const Bounds box = trigger->bounds();
        for (auto* other : live)
            if (!other->isTrigger && &other->gameObject() != &trigger->gameObject() &&
                box.Intersects(other->bounds()))
                now.push_back({trigger->anchor(), other->anchor(), trigger, other});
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

    const std::vector<Contact> before = std::move(contacts_);
    contacts_ = now;
    for (auto& c : before) {
        if (contains(now, c) || !stillLive(c)) continue;
        NotifyObject(c.triggerCollider->gameObject(), *c.otherCollider, ComponentHooks::TriggerExit);
        if (stillLive(c))
            NotifyObject(c.otherCollider->gameObject(), *c.triggerCollider, ComponentHooks::TriggerExit);
    }
    for (auto& c : now) {
        if (contains(before, c) || !stillLive(c)) continue;
        NotifyObject(c.triggerCollider->gameObject(), *c.otherCollider, ComponentHooks::TriggerEnter);
        if (stillLive(c))
            NotifyObject(c.otherCollider->gameObject(), *c.triggerCollider, ComponentHooks::TriggerEnter);
    }
}

} // namespace Engine
