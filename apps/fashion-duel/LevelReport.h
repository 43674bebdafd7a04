#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Application;
struct Scene;
} // namespace Engine

namespace FashionDuel {

/// What one level came to, as `sim` reports it.
struct LevelRecord
{
    struct Side
    {
        std::string name;
        std::vector<std::string> garments;
        int total = 0;
    };
    int level = 0;
    std::string templateName;
    Side player, ai;
    std::string winner; // "player", "ai" or "none"
    int coins = 0;
    int likes = 0;
    int conceptIndex = 0;
    float conceptFill = 0;
    std::vector<int> unlockedModels;
    int ladder = 0;
    bool superLevel = false;
    std::string nextScene;

    nlohmann::ordered_json ToJson() const;
    std::string ToText() const;
};

/// Watches the running game and turns each left "Gameplay" scene into a record. The scene is
/// gone by the time the next one is loaded, so it reads the live scene every frame, into the
/// same record: after a level's first frame that costs no allocation.
class LevelReporter
{
public:
    explicit LevelReporter(Engine::Application& app);
    ~LevelReporter();
    LevelReporter(const LevelReporter&) = delete;
    LevelReporter& operator=(const LevelReporter&) = delete;

    /// Reads the live scene; call once per frame.
    void Observe();
    /// Records finished since the last call.
    std::vector<LevelRecord> TakeFinished();

private:
    void OnSceneLoaded(Engine::Scene& scene);

    Engine::Application& app_;
    std::optional<LevelRecord> current_;
    bool decided_ = false;
    std::vector<LevelRecord> finished_;
    std::uint64_t subscription_ = 0;
};

} // namespace FashionDuel
