#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class World;
struct Scene;

/// A scene object: a name, a place in the hierarchy with a simple transform, an active
/// flag and its components. The engine owns every object; hold `Ref<GameObject>` to keep
/// a reference that reads as absent once the object is destroyed.
class GameObject : public Object
{
public:
    // Transform. World position is the parent's world position plus the local position,
    // scaled by the parent's world scale; rotation is carried as Euler angles for display.
    Vec3 localPosition;
    Vec3 localEulerAngles;
    Vec3 localScale = Vec3::One();
    std::string tag = "Untagged";
    int layer = 0;

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    /// Refused (with an error) into or out of an object whose destruction is under way.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    const std::vector<GameObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
    /// A descendant by path of names ("Panel/Button"), active or not; null when absent.
    GameObject* Find(std::string_view path) const;
    GameObject* root();

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Scene& scene() const { return *scene_; }
    bool IsDestroyQueued() const { return destroyQueued_; }

    // Components.
    /// Adds a component. On an active object Awake and OnEnable run before this returns
    /// (unless a scene is being built or a template instantiated: then they run when that is done).
    /// Added from the OnDisable or OnDestroy of the object's own destruction, it never wakes
    /// and goes with the object.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// Calls `visit` with each T of this object, as GetComponents would list them, without
    /// building the list; `visit` must not add or remove components.
    template <class T, class F>
    void ForEachComponent(F&& visit) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    explicit GameObject(std::string name) : Object(std::move(name)) {}
    /// position() of an object two or more levels down.
    Vec3 DeepPosition() const;
    Component& Attach(std::unique_ptr<Component> component, Component::Cloner cloner, std::uint32_t typeId);
    /// Brings the cached activeInHierarchy of this object and its subtree up to date after
    /// its own flag or its parent changed.
    void RefreshActiveInHierarchy();
    /// Whether the lookups for T must walk components_. Only a final class has one id for
    /// everything that casts to it, so only for those a clear bit proves there is none.
    template <class T> bool MayHold() const
    {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
            return (componentBits_ & TypeBit(Detail::ComponentTypeId<T>())) != 0;
        else
            return true;
    }
    static std::uint64_t TypeBit(std::uint32_t typeId) { return std::uint64_t{1} << (typeId % 64); }
    /// Rebuilt from what is left after a component is taken out.
    void RecountComponentBits();

    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // One bit (class id modulo 64) per class in components_, all bits for a class of
    // unknown id: lookups run for every object above every button each frame, and most
    // find nothing, so a clear bit saves visiting each component.
    std::uint64_t componentBits_ = 0;
    Scene* scene_ = nullptr;
    World* world_ = nullptr;
    std::size_t worldIndex_ = 0;
    bool activeSelf_ = true;
    // Kept, not walked: it is asked for every component on every frame.
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    bool destroying_ = false; // its OnDisable/OnDestroy run or ran: nothing wakes or moves here
    bool released_ = false; // taken out of the world by the destroy queue
};

// Asked for every collider and camera on every frame, mostly of objects at the top or one
// below it: those inline, the same sums as the walk up.
inline Vec3 GameObject::position() const
{
    if (!parent_) return localPosition;
    if (!parent_->parent_) return parent_->localPosition + localPosition * parent_->localScale;
    return DeepPosition();
}

// Asked for every component and collider on every frame: inline.
inline Vec3 GameObject::lossyScale() const
{
    Vec3 s = localScale;
    for (auto* p = parent_; p; p = p->parent_) s = s * p->localScale;
    return s;
}

inline bool Component::isActiveAndEnabled() const
{
    return enabled_ && !destroyQueued_ && gameObject_ && !gameObject_->destroyQueued_ && gameObject_->activeInHierarchy();
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "components derive from Engine::Component");
    Component::Cloner cloner = [](const Component& original) -> std::unique_ptr<Component> {
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_unique<T>(static_cast<const T&>(original));
        } else {
            return nullptr;
        }
    };
    return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...), cloner, Detail::ComponentTypeId<T>()));
}

template <class T>
T* GameObject::GetComponent() const
{
    if (!MayHold<T>()) return nullptr;
    for (auto& c : components_)
        if (!c->destroyQueued_)
            if (auto* t = Detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const
{
    std::vector<T*> out;
    if (!MayHold<T>()) return out;
    for (auto& c : components_)
        if (!c->destroyQueued_)
            if (auto* t = Detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
}

template <class T, class F>
void GameObject::ForEachComponent(F&& visit) const
{
    if (!MayHold<T>()) return;
    for (auto& c : components_)
        if (!c->destroyQueued_)
            if (auto* t = Detail::ComponentAs<T>(c.get())) visit(*t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* child : children_)
        for (auto* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const
{
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

} // namespace Engine
