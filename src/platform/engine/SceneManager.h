#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/World.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LoadSceneMode { Single, Additive };

/// A background scene load or unload. `progress` climbs to 0.9 while loading and waits
/// there while `allowSceneActivation` is false; it is 1 once the scene is active.
class AsyncOperation
{
public:
    bool allowSceneActivation = true;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    Event<AsyncOperation&> completed;

private:
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
};

/// Scenes by name or build index. A scene is made by the builder registered under its
/// name, which creates the scene's objects from the content pack. A load takes effect at
/// the end of the frame in which it was asked for.
class SceneManager
{
public:
    using Builder = std::function<void(Scene&)>;
    /// Frames a background load takes to reach 0.9.
    static constexpr int kBackgroundLoadFrames = 10;

    explicit SceneManager(World& world) : world_(world) {}

    /// Registers a scene; its build index is the order of registration.
    void Register(std::string name, Builder builder);
    int sceneCountInBuildSettings() const { return static_cast<int>(builders_.size()); }
    /// The name at a build index, or empty.
    std::string NameOf(int buildIndex) const;

    /// False (and a logged error) for an unknown scene.
    bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// Null (and a logged error) for an unknown scene.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    /// Loads at once, outside the frame loop (boot and tests).
    Scene* LoadNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

    Scene* GetActiveScene() const { return world_.ActiveScene(); }
    bool SetActiveScene(Scene& scene);
    Scene* GetSceneByName(std::string_view name) const;
    int sceneCount() const { return static_cast<int>(world_.Scenes().size()); }

    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<const std::string&> sceneUnloaded;
    Event<Scene&, Scene&> activeSceneChanged;

    /// End-of-frame work: advances background loads and carries out requested loads.
    void ProcessPending();
    bool HasPending() const { return !requests_.empty(); }

private:
    struct Request
    {
        std::string name;
        LoadSceneMode mode;
        bool unload = false;
        std::shared_ptr<AsyncOperation> operation; // null for an immediate load
    };
    int IndexOf(std::string_view name) const;
    Scene* Build(const std::string& name, LoadSceneMode mode);
    void Unload(Scene& scene);

    World& world_;
    std::vector<std::pair<std::string, Builder>> builders_;
    std::vector<Request> requests_;
};

} // namespace Engine
