#include "platform/engine/GameObject.h"

#include "platform/engine/Application.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Engine {

Vec3 GameObject::DeepPosition() const
{
    return parent_->position() + localPosition * parent_->lossyScale();
}

void GameObject::SetPosition(Vec3 world)
{
    if (!parent_) {
        localPosition = world;
        return;
    }
    Vec3 s = parent_->lossyScale();
    Vec3 d = world - parent_->position();
    localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays)
{
    // Destruction releases the subtree it started with; nothing may leave or join it midway.
    if (destroying_ || (parent && parent->destroying_)) {
        Debug::LogError(fmt::format("Cannot move '{}' under '{}': {} is being destroyed", name(),
                                    parent ? parent->name() : "the scene", destroying_ ? "it" : "the new parent"));
        return;
    }
    for (auto* p = parent; p; p = p->parent_)
        if (p == this) {
            Debug::LogError(fmt::format("Cannot parent '{}' under its own descendant '{}'", name(), parent->name()));
            return;
        }
    Vec3 world = position();
    bool wasActive = activeInHierarchy();
    world_->Reparent(*this, parent);
    if (worldPositionStays) SetPosition(world);
    world_->OnActiveChanged(*this, wasActive);
}

int GameObject::GetSiblingIndex() const
{
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void GameObject::SetSiblingIndex(int index)
{
    auto& siblings = parent_ ? parent_->children_ : scene_->roots;
    std::erase(siblings, this);
    auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

GameObject* GameObject::Find(std::string_view path) const
{
    const GameObject* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* child : current->children_)
            if (!child->destroyQueued_ && child->name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

GameObject* GameObject::root()
{
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void GameObject::RefreshActiveInHierarchy()
{
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // Children already agree with an unchanged parent.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto* child : children_) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active)
{
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    world_->OnActiveChanged(*this, wasActive);
}

Component& GameObject::Attach(std::unique_ptr<Component> component, Component::Cloner cloner, std::uint32_t typeId)
{
    Component& c = *component;
    c.gameObject_ = this;
    c.cloner_ = cloner;
    c.typeId_ = typeId;
    // Most objects get a few components: one allocation for them, not one per doubling.
    if (components_.capacity() == 0) components_.reserve(4);
    components_.push_back(std::move(component));
    componentBits_ |= typeId ? TypeBit(typeId) : ~std::uint64_t{0};
    world_->OnAttached(c);
    return c;
}

void GameObject::RecountComponentBits()
{
    componentBits_ = 0;
    for (auto& c : components_) componentBits_ |= c->typeId_ ? TypeBit(c->typeId_) : ~std::uint64_t{0};
}

// Component members that need the object and the application.

void Component::SetEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    bool was = enabled_;
    enabled_ = enabled;
    if (gameObject_) gameObject_->world_->OnEnabledChanged(*this, was);
}


RoutineHandle Component::StartRoutine(Routine routine)
{
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Debug::LogWarning(fmt::format("Routine not started: '{}' is inactive. Activate the object first.",
                                      gameObject_ ? gameObject_->name() : name()));
        return {};
    }
    bool doomed = destroyQueued_;
    for (const GameObject* o = gameObject_; o && !doomed; o = o->parent_) doomed = o->destroyQueued_;
    if (doomed) {
        Debug::LogWarning(fmt::format("Routine not started: '{}' is being destroyed", gameObject_->name()));
        return {};
    }
    return Application::Current().Routines().Start(std::move(routine), {anchor(), -1});
}

void Component::StopRoutine(RoutineHandle handle) { Application::Current().Routines().Stop(handle); }
void Component::StopAllRoutines()
{
    if (const Anchor* a = anchorIfMade()) Application::Current().Routines().StopOwnedBy(a);
}

void Component::Invoke(std::string name, float delay, std::function<void()> action)
{
    Application::Current().Routines().Invoke({anchor(), -1}, std::move(name), delay, 0, std::move(action));
}

void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> action)
{
    Application::Current().Routines().Invoke({anchor(), -1}, std::move(name), delay, rate, std::move(action));
}

void Component::CancelInvoke(const std::string& name)
{
    if (const Anchor* a = anchorIfMade()) Application::Current().Routines().CancelInvoke(a, &name);
}

void Component::CancelInvoke()
{
    if (const Anchor* a = anchorIfMade()) Application::Current().Routines().CancelInvoke(a, nullptr);
}

bool Component::IsInvoking(const std::string& name) const
{
    const Anchor* a = anchorIfMade();
    return a && Application::Current().Routines().IsInvoking(a, &name);
}

namespace Detail {

std::uint32_t NextComponentTypeId() noexcept
{
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string ShortTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Namespaces end at the last "::" outside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        else if (name[i] == '>') --depth;
        else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

void LogHookException(const Component& component, std::string_view hook) noexcept
{
    try {
        // Hooks run only on attached components.
        Debug::LogCurrentException(
            fmt::format("{}.{} on '{}'", ShortTypeName(typeid(component)), hook, component.gameObject().name()));
    } catch (...) {
        // Reporting a failure must not fail in turn.
    }
}

} // namespace Detail

} // namespace Engine
