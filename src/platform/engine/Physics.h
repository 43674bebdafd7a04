#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentList.h"
#include "platform/engine/Math.h"
#include "platform/engine/ScopedTick.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Engine {

/// An axis-aligned world box.
struct Bounds
{
    Vec3 min, max;
    /// Boxes that touch count as overlapping.
    bool Intersects(const Bounds& other) const;
};

/// A box collider: `center` and `size` in the object's space; a trigger volume when
/// `isTrigger`. Only its place in the world matters: no rigid bodies, no collisions.
class Collider : public Component
{
public:
    Vec3 center{};
    Vec3 size = Vec3::One();
    bool isTrigger = false;

    /// The world box: from the object's world position and lossy scale.
    Bounds bounds() const;

protected:
    void Awake() override;
};

/// Finds trigger contacts once a frame, before Update. Each pair of a trigger collider and
/// a non-trigger collider, active and enabled and on different objects, is a contact
/// while their boxes overlap. When a contact begins, every active and enabled component of
/// the trigger's object gets OnTriggerEnter(the other collider), then every one of the
/// other object's gets OnTriggerEnter(the trigger); OnTriggerExit likewise when it ends
/// (exits before enters). A contact whose collider is destroyed, disabled or deactivated
/// simply ends, without OnTriggerExit. Pairs are visited in the order the colliders were created.
class PhysicsSystem
{
public:
    PhysicsSystem();
    static PhysicsSystem& Get();
    void Register(Collider& collider) { colliders_.Add(collider); }
    /// Contacts that are current, as (trigger, other) pairs.
    std::size_t ContactCount() const { return contacts_.size(); }
    /// Colliders the system holds; destroyed ones leave at its next tick.
    std::size_t HeldColliders() const { return colliders_.Held(); }

private:
    struct Contact
    {
        std::shared_ptr<Anchor> trigger, other;
        Collider* triggerCollider;
        Collider* otherCollider;
    };
    void Tick();
    bool SameContacts() const;

    ComponentList<Collider> colliders_;
    std::vector<Contact> contacts_;
    // What a tick saw of one live collider, in the order of the walk: when every entry is as
    // in the last tick, the contacts are too, and the tick stops there.
    struct Seen
    {
        Collider* collider;
        std::uint64_t id;
        bool isTrigger;
        Bounds box;
        // Bit for bit: equal bits give equal contacts, and the compare is three integer ones.
        bool SameAs(const Seen& o) const
        {
            return collider == o.collider && id == o.id && isTrigger == o.isTrigger &&
                   std::memcmp(&box, &o.box, sizeof box) == 0;
        }
    };
    struct Pair
    {
        Collider* trigger;
        Collider* other;
    };
    // The first seenCount_ entries are the last tick's; the vector is kept as long as the
    // list of colliders so that a walk never grows it.
    std::vector<Seen> seen_;
    std::size_t seenCount_ = 0;
    // Kept between ticks so that a frame allocates nothing.
    std::vector<Seen> ordered_;
    std::vector<std::size_t> triggers_, others_;
    std::vector<Pair> now_;
    std::vector<Contact> before_;
    ScopedTick tick_;
};

} // namespace Engine
