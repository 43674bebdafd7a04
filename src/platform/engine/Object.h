#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Object;

/// The shared cell through which weak references see an object. The engine clears
/// `target` when the object is destroyed; every `Ref` checks it on use.
struct Anchor
{
    Object* target = nullptr;
};

/// Base of everything the engine owns: scene objects and their components.
class Object
{
public:
    Object();
    explicit Object(std::string name);
    /// A copy is a new object: same name, its own identity.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return name_; }
    void SetName(std::string name)
    {
        name_ = std::move(name);
        ++renames_;
    }
    /// How many times SetName ran: with the instance id, tells a reader that kept a copy of
    /// the name whether it still holds.
    std::uint32_t renames() const { return renames_; }
    std::uint64_t instanceId() const { return id_; }

    /// Made on first use: most scene objects and components are never referred to, and a
    /// scene build should not pay an allocation for each of them. Main thread.
    const std::shared_ptr<Anchor>& anchor() const
    {
        if (!anchor_) anchor_ = std::make_shared<Anchor>(Anchor{orphaned_ ? nullptr : const_cast<Object*>(this)});
        return anchor_;
    }
    /// The anchor if one was made, else null: nothing can have been keyed to an object without one.
    const Anchor* anchorIfMade() const { return anchor_.get(); }

protected:
    /// Called by the engine when the object is really destroyed; refs read as absent from here on.
    void Orphan()
    {
        orphaned_ = true;
        if (anchor_) anchor_->target = nullptr;
    }
    friend class World;

private:
    std::string name_;
    mutable std::shared_ptr<Anchor> anchor_;
    std::uint64_t id_;
    std::uint32_t renames_ = 0;
    bool orphaned_ = false;
};

namespace Detail {
/// Collects the refs copied while a hierarchy is instantiated, so that those aiming into
/// the copied hierarchy can be pointed at the copy afterwards.
struct CloneContext
{
    struct Target
    {
        std::shared_ptr<Anchor> anchor;
        Object* object;
    };
    std::unordered_map<const Anchor*, Target> remap;
    std::vector<std::pair<void*, void (*)(void*, const CloneContext&)>> copiedRefs;
};
extern thread_local CloneContext* t_cloneContext;
} // namespace Detail

/// A weak reference to an engine object. Reads as absent (null, false) once its target
/// has been destroyed.
template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
        : anchor_(target ? target->anchor() : nullptr), ptr_(target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : anchor_(other.anchor_), ptr_(other.Get()) {}

    Ref(const Ref& other) : anchor_(other.anchor_), ptr_(other.ptr_) { RegisterCopy(); }
    Ref(Ref&& other) noexcept = default;
    Ref& operator=(const Ref& other) = default;
    Ref& operator=(Ref&& other) noexcept = default;

    T* Get() const { return anchor_ && anchor_->target ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    /// True when this ref was ever set, even if its target is gone since.
    bool WasSet() const { return anchor_ != nullptr; }
    void Reset() { anchor_.reset(); ptr_ = nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U> friend class Ref;

    void RegisterCopy()
    {
        if (Detail::t_cloneContext && anchor_) Detail::t_cloneContext->copiedRefs.emplace_back(this, &Remap);
    }
    static void Remap(void* self, const Detail::CloneContext& context)
    {
        auto* ref = static_cast<Ref*>(self);
        auto it = context.remap.find(ref->anchor_.get());
        if (it == context.remap.end()) return;
        // The copy has the original's dynamic type, so T sits at the same offset inside it;
        // this keeps Ref<T> usable with T only declared.
        const Object* original = ref->anchor_->target;
        if (!original) return;
        const auto offset = reinterpret_cast<const char*>(ref->ptr_) - reinterpret_cast<const char*>(original);
        ref->ptr_ = reinterpret_cast<T*>(reinterpret_cast<char*>(it->second.object) + offset);
        ref->anchor_ = it->second.anchor;
    }

    std::shared_ptr<Anchor> anchor_;
    T* ptr_ = nullptr;
};

} // namespace Engine
