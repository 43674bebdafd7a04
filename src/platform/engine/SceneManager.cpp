#include "platform/engine/SceneManager.h"

#include "platform/engine/Application.h"

#include <algorithm>

namespace Engine {

void SceneManager::Register(std::string name, Builder builder)
{
    for (auto& [n, b] : builders_)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    builders_.emplace_back(std::move(name), std::move(builder));
}

std::string SceneManager::NameOf(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= static_cast<int>(builders_.size())) return {};
    return builders_[static_cast<std::size_t>(buildIndex)].first;
}

int SceneManager::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < builders_.size(); ++i)
        if (builders_[i].first == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode)
{
    if (IndexOf(name) < 0) {
        Debug::LogError(fmt::format("Scene '{}' couldn't be loaded because it has not been registered", name));
        return false;
    }
    requests_.push_back({std::string(name), mode, false, nullptr});
    return true;
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode)
{
    std::string name = NameOf(buildIndex);
    if (name.empty()) {
        Debug::LogError(fmt::format("Scene with build index {} couldn't be loaded: there are {} scenes", buildIndex,
                                    builders_.size()));
        return false;
    }
    return LoadScene(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode)
{
    if (IndexOf(name) < 0) {
        Debug::LogError(fmt::format("Scene '{}' couldn't be loaded because it has not been registered", name));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    requests_.push_back({std::string(name), mode, false, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name)
{
    if (!GetSceneByName(name)) {
        Debug::LogError(fmt::format("Scene '{}' can't be unloaded: it is not loaded", name));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    requests_.push_back({std::string(name), LoadSceneMode::Additive, true, op});
    return op;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const
{
    for (auto& s : world_.Scenes())
        if (s->name == name) return s.get();
    return nullptr;
}

bool SceneManager::SetActiveScene(Scene& scene)
{
    if (!scene.isLoaded) return false;
    Scene* previous = world_.ActiveScene();
    world_.SetActiveScene(scene);
    if (previous && previous != &scene) activeSceneChanged.Raise(*previous, scene);
    return true;
}

Scene* SceneManager::LoadNow(std::string_view name, LoadSceneMode mode)
{
    if (IndexOf(name) < 0) {
        Debug::LogError(fmt::format("Scene '{}' couldn't be loaded because it has not been registered", name));
        return nullptr;
    }
    return Build(std::string(name), mode);
}

void SceneManager::Unload(Scene& scene)
{
    std::string name = scene.name;
    world_.UnloadScene(scene);
    sceneUnloaded.Raise(name);
}

Scene* SceneManager::Build(const std::string& name, LoadSceneMode mode)
{
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> loaded;
        for (auto& s : world_.Scenes()) loaded.push_back(s.get());
        for (auto* s : loaded) Unload(*s);
    }
    Scene* previousActive = world_.ActiveScene();
    Scene& scene = world_.CreateScene(name, IndexOf(name));
    // The builder's objects go into the new scene; their hooks run once it is complete.
    world_.SetActiveScene(scene);
    world_.BeginBatch();
    try {
        builders_[static_cast<std::size_t>(IndexOf(name))].second(scene);
    } catch (const std::exception& e) {
        Debug::LogError(fmt::format("Scene '{}' failed to build: {}", name, e.what()));
    }
    world_.EndBatch();
    if (mode == LoadSceneMode::Additive && previousActive) world_.SetActiveScene(*previousActive);
    else if (previousActive && previousActive != &scene && previousActive->isLoaded)
        activeSceneChanged.Raise(*previousActive, scene);
    sceneLoaded.Raise(scene, mode);
    return &scene;
}

void SceneManager::ProcessPending()
{
    if (requests_.empty()) return;
    std::vector<Request> remaining;
    auto requests = std::move(requests_);
    requests_.clear();
    for (auto& r : requests) {
        if (r.operation && !r.operation->done_) {
            // Background work: climb towards 0.9, then wait for permission to activate.
            auto& op = *r.operation;
            if (op.progress_ < 0.9f) {
                op.progress_ = std::min(0.9f, op.progress_ + 0.9f / kBackgroundLoadFrames);
                remaining.push_back(std::move(r));
                continue;
            }
            if (!r.unload && !op.allowSceneActivation) {
                remaining.push_back(std::move(r));
                continue;
            }
        }
        if (r.unload) {
            if (Scene* s = GetSceneByName(r.name)) Unload(*s);
        } else {
            Build(r.name, r.mode);
        }
        if (r.operation) {
            r.operation->progress_ = 1;
            r.operation->done_ = true;
            r.operation->completed.Raise(*r.operation);
        }
    }
    for (auto& r : requests_) remaining.push_back(std::move(r));
    requests_ = std::move(remaining);
}

} // namespace Engine
