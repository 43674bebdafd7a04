#pragma once

#include "platform/engine/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A loaded scene: its name, build index and root objects in sibling order.
struct Scene
{
    std::string name;
    int buildIndex = -1;
    int handle = 0;
    bool isLoaded = false;
    std::vector<GameObject*> roots;

    bool IsValid() const { return handle != 0; }
};

/// Owns every scene object and runs their lifecycle. Reached through `Application::World()`
/// and the free functions below.
class World
{
public:
    /// The scene that objects marked to survive scene loads move to.
    static constexpr int kPersistentSceneHandle = -1;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// Creates an object in the active scene (or under `parent`). Made by a hook while that
    /// scene unloads or that parent is destroyed, it is destroyed with them (and a warning says so).
    GameObject& Create(std::string name, GameObject* parent = nullptr);
    /// A deep copy of `original` with its components and children; refs inside the copy
    /// that aimed into `original`'s hierarchy aim into the copy.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Destruction happens at the end of the frame, as engines do; the routines and delayed
    /// calls of the components it takes stop at once.
    void Destroy(Object* object);
    void Destroy(Object* object, float delaySeconds);
    void KeepAcrossScenes(GameObject& object);

    GameObject* Find(std::string_view name) const;
    template <class T>
    T* FindFirst(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;
    std::size_t ObjectCount() const { return objects_.size() - emptySlots_; }

    // Scenes.
    Scene& CreateScene(std::string name, int buildIndex);
    Scene* ActiveScene() const { return active_; }
    void SetActiveScene(Scene& scene) { active_ = &scene; }
    Scene& PersistentScene() { return persistent_; }
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    /// Destroys every object of the scene at once (hooks run) and forgets it.
    void UnloadScene(Scene& scene);

    /// While building a scene or instantiating, lifecycle hooks wait until the outermost
    /// batch ends, then run in creation order: Awake and OnEnable of each component.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    // Frame phases, called by the application.
    void RunStarts();
    void RunUpdates();
    void RunGui();
    void ProcessDestroyQueue();
    void Broadcast(const std::function<void(Component&)>& call);
    /// Every component of every active object, in hierarchy order.
    void ForEachActiveComponent(const std::function<void(Component&)>& call) const;
    /// Destroys everything now, running OnDisable and OnDestroy (application teardown).
    void Clear();

    // Internal, for GameObject and Component.
    void OnAttached(Component& component);
    void OnActiveChanged(GameObject& object, bool wasActive);
    void OnEnabledChanged(Component& component, bool wasEnabled);
    void Reparent(GameObject& object, GameObject* parent);

private:
    void Activate(Component& component);
    void Deactivate(Component& component);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void CollectSubtree(GameObject& object, std::vector<GameObject*>& out);
    void Release(GameObject& object);
    std::vector<GameObject*>& SiblingsOf(GameObject& object);
    void CompactTickLists();
    void JoinTickLists(Component& component);
    GameObject* FindIn(GameObject* object, std::string_view name) const;

    std::vector<std::unique_ptr<GameObject>> objects_; // in creation order; worldIndex_ is the place in it
    std::size_t emptySlots_ = 0; // released by the destroy queue that is running, not yet closed up
    static constexpr std::size_t kNoEmptySlot = static_cast<std::size_t>(-1);
    std::size_t firstEmptySlot_ = kNoEmptySlot; // the lowest of those
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene persistent_;
    Scene* active_ = nullptr;
    int nextSceneHandle_ = 1;

    std::uint64_t nextAttachOrder_ = 0;
    std::vector<Component*> updates_; // started components, in attach order
    std::vector<Component*> guis_; // likewise
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startPass_;
    std::vector<Component*> startWaiting_;
    std::vector<std::shared_ptr<Anchor>> destroyQueue_;
    struct DelayedDestroy
    {
        std::shared_ptr<Anchor> anchor;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    int batchDepth_ = 0;
    std::vector<Component*> batchPending_;
    bool tickListsDirty_ = false;
    struct ActiveScratch
    {
        std::vector<GameObject*> changed, stack;
        std::vector<Component*> components;
    };
    std::vector<std::unique_ptr<ActiveScratch>> activeScratch_; // one per nesting level of OnActiveChanged
    std::size_t activeDepth_ = 0;
};

template <class T>
T* World::FindFirst(bool includeInactive) const
{
    for (auto& o : objects_) {
        if (!o || o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy())) continue;
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindAll(bool includeInactive) const
{
    std::vector<T*> out;
    for (auto& o : objects_) {
        if (!o || o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy())) continue;
        for (auto* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

} // namespace Engine
