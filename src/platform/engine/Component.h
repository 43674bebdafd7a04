#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Engine {

class GameObject;
class Collider;
class Component;

namespace Detail {
template <class T> T* ComponentAs(Component* component) noexcept;
}

/// Base of every behaviour attached to a scene object. The engine calls the hooks below
/// in this fixed order: Awake, OnEnable, Start, then Update every frame, OnDisable and
/// OnDestroy. Per-frame work is opt-in: a component that does not override Update (or
/// OnGUI) costs nothing per frame. An exception that leaves a hook is logged with the
/// component's type, the hook and the object's name, and the frame goes on.
///
/// What a component schedules: routines stop when the component is destroyed or its
/// object deactivated (disabling the component alone does not stop them); delayed calls
/// (Invoke) keep counting while the object is inactive or the component disabled, and end
/// only by CancelInvoke or with the component. Once Destroy has been called on the
/// component or an object above it, none of its routines or delayed calls runs again, not
/// even later in that same frame.
class Component : public Object
{
public:
    Component() = default;
    /// A copy (made by Instantiate) belongs to no object until the engine attaches it and
    /// has seen none of its lifecycle yet.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    bool enabled() const { return enabled_; }
    /// Disabling calls OnDisable and stops Update; enabling calls OnEnable (and Start, if it never ran).
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    /// Starts a routine owned by this component (see the class notes for when it stops).
    /// Refused with a warning while the object is inactive or being destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Delayed calls by name, counted in game time (see the class notes for when they end).
    void Invoke(std::string name, float delay, std::function<void()> action);
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> action);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

protected:
    /// Called once, when the component first exists on an active object. Other components
    /// of a scene being loaded or instantiated exist already; their Start has not run.
    virtual void Awake() {}
    /// Called each time the component becomes enabled on an active object, after Awake.
    virtual void OnEnable() {}
    /// Called once, before the component's first Update, when it is enabled and active.
    virtual void Start() {}
    /// Called every frame while enabled and active, after Start.
    virtual void Update() { updateOverridden_ = false; }
    /// Called during the immediate-mode interface pass, after Update, while enabled and active.
    virtual void OnGUI() { guiOverridden_ = false; }
    /// Called when the component stops being enabled and active, and before OnDestroy.
    virtual void OnDisable() {}
    /// Called when the component or its object is destroyed, at the end of the frame.
    /// The object and its other components still exist; nothing is destroyed yet.
    virtual void OnDestroy() {}

    /// Called when a collider of this object starts or stops touching a trigger volume,
    /// or a trigger volume of this object is entered or left by a collider.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

private:
    friend class World;
    friend class GameObject;
    friend struct ComponentHooks;
    template <class T> friend T* Detail::ComponentAs(Component*) noexcept;

    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* gameObject_ = nullptr;
    Cloner cloner_ = nullptr;
    std::uint64_t attachOrder_ = 0; // in its world
    std::uint32_t typeId_ = 0; // of the class it was added as; 0: unknown, lookups fall back to dynamic_cast
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false; // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool pendingStart_ = false;
    bool destroyQueued_ = false;
    bool released_ = false; // taken out of its object by the destroy queue
    // The base hooks clear these the first time they run, which takes the component off the
    // per-frame lists: only components that override Update or OnGUI are ticked after that.
    bool updateOverridden_ = true;
    bool guiOverridden_ = true;
};

namespace Detail {
/// Component class ids, handed out in first-use order from 1.
std::uint32_t NextComponentTypeId() noexcept;
template <class T> std::uint32_t ComponentTypeId() noexcept
{
    static const std::uint32_t id = NextComponentTypeId();
    return id;
}

/// `component` as a T, or null: what dynamic_cast would give. Lookups run every frame, so
/// the answer for each (class added, T) pair is worked out once and kept: the pointer
/// adjustment, or that the class is no T.
template <class T> T* ComponentAs(Component* component) noexcept
{
    if constexpr (std::is_same_v<T, Component>) {
        return component;
    } else if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(component);
    } else {
        const std::uint32_t id = component->typeId_;
        if (id == ComponentTypeId<T>()) return static_cast<T*>(component);
        // Nothing derives from a final class: another known id is no T.
        if constexpr (std::is_final_v<T>)
            if (id != 0) return nullptr;
        // 0 unknown, 1 not a T, else -(adjustment) - 1; every thread works out the same value.
        constexpr std::uint32_t kKept = 1024;
        static std::atomic<std::int32_t> kept[kKept];
        if (id == 0 || id >= kKept) return dynamic_cast<T*>(component);
        const std::int32_t known = kept[id].load(std::memory_order_relaxed);
        char* base = reinterpret_cast<char*>(component);
        if (known == 1) return nullptr;
        if (known != 0) return reinterpret_cast<T*>(base - (-known - 1));
        T* t = dynamic_cast<T*>(component);
        const std::ptrdiff_t adjust = t ? base - reinterpret_cast<char*>(t) : 0;
        if (!t) kept[id].store(1, std::memory_order_relaxed);
        else if (adjust >= 0 && adjust < INT32_MAX) kept[id].store(static_cast<std::int32_t>(-adjust - 1), std::memory_order_relaxed);
        return t;
    }
}

/// Logs the exception being handled as thrown by `hook` of `component`.
void LogHookException(const Component& component, std::string_view hook) noexcept;
/// A type's name without its namespaces, for log lines.
std::string ShortTypeName(const std::type_info& type);

/// Every engine call into a component hook goes through here, so that one broken
/// component cannot end the frame for the others.
template <class F>
void CallHook(Component& component, std::string_view hook, F&& call) noexcept
{
    try {
        call();
    } catch (...) {
        LogHookException(component, hook);
    }
}
} // namespace Detail

/// How engine systems (triggers, the application's focus and quit notices) call the
/// protected hooks of a component.
struct ComponentHooks
{
    static void TriggerEnter(Component& c, Collider& other)
    {
        Detail::CallHook(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
    }
    static void TriggerExit(Component& c, Collider& other)
    {
        Detail::CallHook(c, "OnTriggerExit", [&] { c.OnTriggerExit(other); });
    }
    static void ApplicationFocus(Component& c, bool hasFocus)
    {
        Detail::CallHook(c, "OnApplicationFocus", [&] { c.OnApplicationFocus(hasFocus); });
    }
    static void ApplicationPause(Component& c, bool paused)
    {
        Detail::CallHook(c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    }
    static void ApplicationQuit(Component& c)
    {
        Detail::CallHook(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); });
    }
};

} // namespace Engine
