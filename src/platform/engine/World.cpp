#include "platform/engine/World.h"

#include "platform/engine/Application.h"

#include <algorithm>
#include <typeinfo>

namespace Engine {

World::World()
{
    persistent_.name = "Persistent";
    persistent_.handle = kPersistentSceneHandle;
    persistent_.isLoaded = true;
}

// The application clears the world while it is still current; see ~Application.
World::~World() = default;

Scene& World::CreateScene(std::string name, int buildIndex)
{
    auto scene = std::make_unique<Scene>();
    scene->name = std::move(name);
    scene->buildIndex = buildIndex;
    scene->handle = nextSceneHandle_++;
    scene->isLoaded = true;
    scenes_.push_back(std::move(scene));
    if (!active_) active_ = scenes_.back().get();
    return *scenes_.back();
}

GameObject& World::Create(std::string name, GameObject* parent)
{
    if (!active_ && !parent) CreateScene("Untitled", -1);
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject& o = *object;
    o.world_ = this;
    o.worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    if (parent) {
        o.parent_ = parent;
        o.scene_ = parent->scene_;
        if (parent->children_.capacity() == 0) parent->children_.reserve(4);
        parent->children_.push_back(&o);
    } else {
        o.scene_ = active_;
        active_->roots.push_back(&o);
    }
    o.RefreshActiveInHierarchy();
    // Made by a hook of something that is going away (an OnDestroy, say): it goes too, and
    // nothing on it wakes, so that it cannot outlive its scene or parent.
    if (parent ? parent->destroying_ : !active_->isLoaded) {
        o.destroying_ = true;
        o.destroyQueued_ = true;
        destroyQueue_.push_back(o.anchor());
        Debug::LogWarning(fmt::format("'{}' was created while {} is being destroyed; it is destroyed with it",
                                      o.name(), parent ? "'" + parent->name() + "'" : "scene '" + active_->name + "'"));
    }
    return o;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent)
{
    // Take the whole source hierarchy first: the copy may be going under the original
    // itself or one of its descendants, and must not copy what it has just made.
    struct Node
    {
        const GameObject* from;
        std::size_t parent; // index into nodes; npos for the root
    };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<Node> nodes{{&original, kNone}};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (auto* child : nodes[i].from->children_)
            if (!child->destroyQueued_) nodes.push_back({child, i});

    Detail::CloneContext context;
    std::vector<GameObject*> copies;
    copies.reserve(nodes.size());
    BeginBatch();
    for (auto& node : nodes) {
        const GameObject& from = *node.from;
        GameObject& to = Create(node.parent == kNone ? original.name() + "(Clone)" : from.name(),
                                node.parent == kNone ? parent : copies[node.parent]);
        copies.push_back(&to);
        to.localPosition = from.localPosition;
        to.localEulerAngles = from.localEulerAngles;
        to.localScale = from.localScale;
        to.tag = from.tag;
        to.layer = from.layer;
        to.activeSelf_ = from.activeSelf_;
        to.RefreshActiveInHierarchy();
        // Only what has an anchor can have refs aimed at it.
        if (const Anchor* a = from.anchorIfMade()) context.remap[a] = {to.anchor(), &to};
        for (auto& c : from.components_) {
            if (c->destroyQueued_) continue;
            // A copy that throws is left out like one that cannot be made, and the refs its
            // members registered before the throw are gone with it: the batch still ends.
            const std::size_t refsBefore = context.copiedRefs.size();
            std::unique_ptr<Component> copy;
            Detail::t_cloneContext = &context;
            try {
                if (c->cloner_) copy = c->cloner_(*c);
            } catch (...) {
                Debug::LogCurrentException(
                    fmt::format("Copying component '{}' on '{}'", Detail::ShortTypeName(typeid(*c)), from.name()));
            }
            Detail::t_cloneContext = nullptr;
            if (!copy) {
                context.copiedRefs.erase(context.copiedRefs.begin() + static_cast<std::ptrdiff_t>(refsBefore),
                                         context.copiedRefs.end());
                Debug::LogError(fmt::format("Component '{}' on '{}' cannot be copied; the instance lacks it",
                                            Detail::ShortTypeName(typeid(*c)), from.name()));
                continue;
            }
            Component& added = to.Attach(std::move(copy), c->cloner_, c->typeId_);
            if (const Anchor* a = c->anchorIfMade()) context.remap[a] = {added.anchor(), &added};
        }
    }
    for (auto& [ref, remap] : context.copiedRefs) remap(ref, context);
    EndBatch();
    return *copies.front();
}

void World::EndBatch()
{
    if (--batchDepth_ > 0) return;
    // Hooks may add more work to the batch list; walk it by index.
    for (std::size_t i = 0; i < batchPending_.size(); ++i) {
        Component* c = batchPending_[i];
        if (c && !c->destroyQueued_ && c->gameObject_->activeInHierarchy()) Activate(*c);
    }
    batchPending_.clear();
}

void World::OnAttached(Component& c)
{
    c.attachOrder_ = nextAttachOrder_++;
    if (batchDepth_ > 0) {
        batchPending_.push_back(&c);
    } else if (c.gameObject_->activeInHierarchy()) {
        Activate(c);
    }
}

void World::Activate(Component& c)
{
    if (c.destroyQueued_ || c.gameObject_->destroying_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        Detail::CallHook(c, "Awake", [&] { c.Awake(); });
    }
    if (c.enabled_ && !c.enableNotified_ && !c.destroyQueued_ && !c.gameObject_->destroying_ &&
        c.gameObject_->activeInHierarchy()) {
        c.enableNotified_ = true;
        Detail::CallHook(c, "OnEnable", [&] { c.OnEnable(); });
    }
    if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        pendingStart_.push_back(&c);
    }
}

void World::Deactivate(Component& c)
{
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    Detail::CallHook(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::OnActiveChanged(GameObject& object, bool wasActive)
{
    bool now = object.activeInHierarchy();
    if (now == wasActive) return;
    // Descendants that are inactive themselves do not change state. Depth first, parents
    // before children, siblings in order.
    // Hooks may change activation again, so each nesting level has scratch lists of its own.
    if (activeDepth_ == activeScratch_.size()) activeScratch_.push_back(std::make_unique<ActiveScratch>());
    ActiveScratch& scratch = *activeScratch_[activeDepth_];
    struct Nested
    {
        std::size_t& depth;
        explicit Nested(std::size_t& d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
    } nested(activeDepth_);
    auto& changed = scratch.changed;
    auto& stack = scratch.stack;
    changed.clear();
    stack.assign(1, &object);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        changed.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            if ((*it)->activeSelf_) stack.push_back(*it);
    }
    auto& routines = Application::Current().Routines();
    auto& components = scratch.components;
    for (auto* o : changed) {
        // Copy: hooks may add components.
        components.clear();
        for (auto& c : o->components_) components.push_back(c.get());
        for (auto* c : components) {
            if (now) {
                if (batchDepth_ > 0) batchPending_.push_back(c);
                else Activate(*c);
            } else {
                // Routines stop with the object; delayed calls keep counting (Component.h).
                Deactivate(*c);
                if (const Anchor* a = c->anchorIfMade()) routines.StopOwnedBy(a);
            }
        }
    }
}

void World::OnEnabledChanged(Component& c, bool wasEnabled)
{
    if (!c.gameObject_->activeInHierarchy() || !c.awoken_) return;
    if (c.enabled_ && !wasEnabled) Activate(c);
    else if (!c.enabled_ && wasEnabled) Deactivate(c);
}

std::vector<GameObject*>& World::SiblingsOf(GameObject& object)
{
    return object.parent_ ? object.parent_->children_ : object.scene_->roots;
}

void World::Reparent(GameObject& object, GameObject* parent)
{
    std::erase(SiblingsOf(object), &object);
    // Unparenting keeps the object in the scene it was in.
    Scene* scene = parent ? parent->scene_ : object.scene_;
    object.parent_ = parent;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (auto* o : subtree) o->scene_ = scene;
    SiblingsOf(object).push_back(&object);
    object.RefreshActiveInHierarchy();
}

void World::CollectSubtree(GameObject& object, std::vector<GameObject*>& out)
{
    out.push_back(&object);
    for (auto* child : object.children_) CollectSubtree(*child, out);
}

void World::Destroy(Object* object)
{
    if (!object) return;
    auto& routines = Application::Current().Routines();
    // Nothing the doomed components scheduled runs again, not even later in this frame.
    auto forget = [&](Component& c) {
        if (const Anchor* a = c.anchorIfMade()) {
            routines.StopOwnedBy(a);
            routines.CancelInvoke(a, nullptr);
        }
    };
    if (auto* o = dynamic_cast<GameObject*>(object)) {
        if (o->destroyQueued_) return;
        o->destroyQueued_ = true;
        std::vector<GameObject*> subtree;
        CollectSubtree(*o, subtree);
        for (auto* s : subtree)
            for (auto& c : s->components_) forget(*c);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyQueued_) return;
        c->destroyQueued_ = true;
        forget(*c);
    }
    destroyQueue_.push_back(object->anchor());
}

void World::Destroy(Object* object, float delaySeconds)
{
    if (!object) return;
    if (delaySeconds <= 0) return Destroy(object);
    delayedDestroys_.push_back({object->anchor(), Application::Current().Time().time() + delaySeconds});
}

void World::KeepAcrossScenes(GameObject& object)
{
    GameObject* root = object.root();
    if (root->destroying_) {
        Debug::LogError(fmt::format("Cannot keep '{}' across scenes: it is being destroyed", object.name()));
        return;
    }
    if (root != &object) {
        Debug::LogWarning(fmt::format("KeepAcrossScenes only works for root objects; keeping '{}' with its root '{}'",
                                      object.name(), root->name()));
    }
    if (root->scene_ == &persistent_) return;
    std::erase(root->scene_->roots, root);
    persistent_.roots.push_back(root);
    std::vector<GameObject*> subtree;
    CollectSubtree(*root, subtree);
    for (auto* o : subtree) o->scene_ = &persistent_;
}

GameObject* World::FindIn(GameObject* object, std::string_view name) const
{
    if (!object->activeSelf_ || object->destroyQueued_) return nullptr;
    if (object->name() == name) return object;
    for (auto* child : object->children_)
        if (auto* found = FindIn(child, name)) return found;
    return nullptr;
}

GameObject* World::Find(std::string_view name) const
{
    auto slash = name.find('/');
    auto first = name.substr(0, slash);
    auto visit = [&](const Scene& scene) -> GameObject* {
        for (auto* root : scene.roots) {
            if (slash == std::string_view::npos) {
                if (auto* found = FindIn(root, name)) return found;
            } else if (root->name() == first && root->activeSelf_) {
                auto* found = root->Find(name.substr(slash + 1));
                if (found && found->activeInHierarchy()) return found;
            }
        }
        return nullptr;
    };
    for (auto& s : scenes_)
        if (auto* found = visit(*s)) return found;
    return visit(persistent_);
}

void World::RunStarts()
{
    // Starts run before the first Update; components started here may enable others.
    for (int pass = 0; pass < 16 && !pendingStart_.empty(); ++pass) {
        // Scratch lists kept across frames: components waiting on an inactive object are
        // looked at every frame, and that must not allocate.
        startPass_.swap(pendingStart_);
        startWaiting_.clear();
        bool ranAny = false;
        for (auto* c : startPass_) {
            if (!c || c->destroyQueued_ || c->started_) continue;
            if (!c->isActiveAndEnabled()) {
                startWaiting_.push_back(c);
                continue;
            }
            c->started_ = true;
            c->pendingStart_ = false;
            ranAny = true;
            JoinTickLists(*c);
            Detail::CallHook(*c, "Start", [&] { c->Start(); });
        }
        startPass_.clear();
        pendingStart_.insert(pendingStart_.begin(), startWaiting_.begin(), startWaiting_.end());
        if (!ranAny) break;
    }
}

void World::JoinTickLists(Component& c)
{
    // Only started components are ticked, so that the many that never start (those of
    // inactive templates) cost nothing per frame; attach order is kept, as it decides
    // which Update runs first.
    CompactTickLists();
    auto before = [](const Component* a, const Component* b) { return a->attachOrder_ < b->attachOrder_; };
    if (c.updateOverridden_) updates_.insert(std::upper_bound(updates_.begin(), updates_.end(), &c, before), &c);
    if (c.guiOverridden_) guis_.insert(std::upper_bound(guis_.begin(), guis_.end(), &c, before), &c);
}

void World::RunUpdates()
{
    const std::size_t count = updates_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updates_[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        Detail::CallHook(*c, "Update", [&] { c->Update(); });
        if (!c->updateOverridden_) {
            updates_[i] = nullptr;
            tickListsDirty_ = true;
        }
    }
    CompactTickLists();
}

void World::RunGui()
{
    const std::size_t count = guis_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = guis_[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        Detail::CallHook(*c, "OnGUI", [&] { c->OnGUI(); });
        if (!c->guiOverridden_) {
            guis_[i] = nullptr;
            tickListsDirty_ = true;
        }
    }
    CompactTickLists();
}

void World::CompactTickLists()
{
    if (!tickListsDirty_) return;
    std::erase(updates_, nullptr);
    std::erase(guis_, nullptr);
    tickListsDirty_ = false;
}

void World::ProcessDestroyQueue()
{
    if (destroyQueue_.empty() && delayedDestroys_.empty()) return;
    double now = Application::Current().Time().time();
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
        if (!d.anchor->target) return true;
        if (now < d.due) return false;
        Destroy(d.anchor->target);
        return true;
    });
    std::vector<std::unique_ptr<Object>> graveyard;
    // Released components and objects are marked rather than collected in sets: they stay
    // allocated in the graveyard until this returns.
    bool released = false;
    std::vector<GameObject*> subtree;
    for (int pass = 0; pass < 64 && !destroyQueue_.empty(); ++pass) {
        std::vector<std::shared_ptr<Anchor>> queue;
        queue.swap(destroyQueue_);
        for (auto& anchor : queue) {
            Object* target = anchor->target;
            if (!target) continue;
            if (auto* o = dynamic_cast<GameObject*>(target)) {
                subtree.clear();
                CollectSubtree(*o, subtree);
                // From here on nothing wakes on these objects, and they cannot be moved out
                // of the subtree, so what the hooks add is released with the rest.
                for (auto* s : subtree) {
                    s->destroyQueued_ = true;
                    s->destroying_ = true;
                }
                // Index walks: the hooks may add components.
                for (auto* s : subtree)
                    for (std::size_t i = 0; i < s->components_.size(); ++i) Deactivate(*s->components_[i]);
                for (auto* s : subtree)
                    for (std::size_t i = 0; i < s->components_.size(); ++i) {
                        Component& c = *s->components_[i];
                        if (c.awoken_) {
                            c.awoken_ = false;
                            Detail::CallHook(c, "OnDestroy", [&] { c.OnDestroy(); });
                        }
                    }
                std::erase(SiblingsOf(*o), o);
                // Again, with the children the hooks created.
                subtree.clear();
                CollectSubtree(*o, subtree);
                auto& routines = Application::Current().Routines();
                for (auto* s : subtree) {
                    for (auto& c : s->components_) {
                        if (const Anchor* a = c->anchorIfMade()) {
                            routines.StopOwnedBy(a);
                            routines.CancelInvoke(a, nullptr);
                        }
                        c->Orphan();
                        c->released_ = true;
                        released = true;
                        graveyard.push_back(std::move(c));
                    }
                    s->components_.clear();
                    s->componentBits_ = 0;
                    s->Orphan();
                    s->released_ = true;
                }
                // Release the objects themselves in creation order. Their slots stay empty
                // until the queue is done, so that unloading a scene of many roots does not
                // shift the whole list once per root.
                std::sort(subtree.begin(), subtree.end(),
                          [](const GameObject* a, const GameObject* b) { return a->worldIndex_ < b->worldIndex_; });
                for (auto* s : subtree) graveyard.push_back(std::move(objects_[s->worldIndex_]));
                if (!subtree.empty()) firstEmptySlot_ = std::min(firstEmptySlot_, subtree.front()->worldIndex_);
                emptySlots_ += subtree.size();
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                Deactivate(*c);
                if (c->awoken_) {
                    c->awoken_ = false;
                    Detail::CallHook(*c, "OnDestroy", [&] { c->OnDestroy(); });
                }
                auto& routines = Application::Current().Routines();
                if (const Anchor* a = c->anchorIfMade()) {
                    routines.StopOwnedBy(a);
                    routines.CancelInvoke(a, nullptr);
                }
                c->Orphan();
                c->released_ = true;
                released = true;
                auto& list = c->gameObject_->components_;
                auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
                if (it != list.end()) {
                    graveyard.push_back(std::move(*it));
                    list.erase(it);
                    c->gameObject_->RecountComponentBits();
                }
            }
        }
    }
    if (emptySlots_ > 0) {
        // What comes before the first empty slot (mostly objects kept across scenes) stays put.
        // The slots are the world's, not this call's: a queue run from a hook of another
        // closes the outer one's gaps as well.
        const auto first = static_cast<std::ptrdiff_t>(firstEmptySlot_);
        objects_.erase(std::remove(objects_.begin() + first, objects_.end(), nullptr), objects_.end());
        for (std::size_t i = firstEmptySlot_; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
        emptySlots_ = 0;
        firstEmptySlot_ = kNoEmptySlot;
    }
    if (!released) return;
    auto isDead = [](Component* c) { return c && c->released_; };
    std::erase_if(updates_, isDead);
    std::erase_if(guis_, isDead);
    std::erase_if(pendingStart_, isDead);
    std::erase_if(batchPending_, isDead);
}

void World::Broadcast(const std::function<void(Component&)>& call) { ForEachActiveComponent(call); }

void World::ForEachActiveComponent(const std::function<void(Component&)>& call) const
{
    // Sized first: a scene holds hundreds of components, and growing the lists one doubling
    // at a time cost a dozen allocations a broadcast (one at every focus change).
    std::size_t count = 0;
    for (auto& o : objects_)
        if (o && !o->destroyQueued_ && o->activeInHierarchy()) count += o->components_.size();
    std::vector<Component*> targets;
    targets.reserve(count);
    for (auto& o : objects_) {
        if (!o || o->destroyQueued_ || !o->activeInHierarchy()) continue;
        for (auto& c : o->components_)
            if (c->enabled_ && !c->destroyQueued_) targets.push_back(c.get());
    }
    std::vector<std::shared_ptr<Anchor>> anchors;
    anchors.reserve(targets.size());
    for (auto* c : targets) anchors.push_back(c->anchor());
    for (auto& a : anchors)
        if (a->target) call(*static_cast<Component*>(a->target));
}

void World::UnloadScene(Scene& scene)
{
    // Objects that the scene's hooks create from here on are destroyed with it (see Create).
    scene.isLoaded = false;
    for (int pass = 0; pass < 4 && !scene.roots.empty(); ++pass) {
        auto roots = scene.roots;
        for (auto* root : roots) Destroy(root);
        ProcessDestroyQueue();
    }
    Application::Current().Routines().StopOwnedByScene(scene.handle);
    scene.isLoaded = false;
    if (active_ == &scene) active_ = nullptr;
    std::erase_if(scenes_, [&](auto& s) { return s.get() == &scene; });
    if (!active_ && !scenes_.empty()) active_ = scenes_.front().get();
}

void World::Clear()
{
    // OnDestroy of a surviving object may still create objects; a few passes take those too.
    for (int pass = 0; pass < 4 && (!scenes_.empty() || !persistent_.roots.empty()); ++pass) {
        while (!scenes_.empty()) UnloadScene(*scenes_.back());
        auto roots = persistent_.roots;
        for (auto* root : roots) Destroy(root);
        ProcessDestroyQueue();
    }
    active_ = nullptr;
}

} // namespace Engine
