#include "LevelReport.h"

#include "game/core/Controller.h"
#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>

namespace FashionDuel {

namespace {
// The reporter reads every frame; assigning into the strings already there reuses their
// storage, so a frame of a level allocates nothing here.
void Read(const Controller* c, LevelRecord::Side& side)
{
    if (!c) {
        side.name.clear();
        side.garments.clear();
        side.total = 0;
        return;
    }
    if (c->nameText) side.name = c->nameText->text;
    else side.name.clear();
    side.garments.resize(c->currentDress.size());
    for (std::size_t i = 0; i < c->currentDress.size(); ++i) {
        const auto& g = c->currentDress[i];
        if (g) side.garments[i] = g->name();
        else side.garments[i].clear();
    }
    side.total = c->totalScore;
}

// The fill as its shortest digits, not the double the float widens to.
double ShortestDouble(float value) { return std::stod(fmt::format("{}", value)); }

constexpr int kPlainModels = 8;

nlohmann::ordered_json SideJson(const LevelRecord::Side& s)
{
    return {{"name", s.name}, {"garments", s.garments}, {"total", s.total}};
}
} // namespace

nlohmann::ordered_json LevelRecord::ToJson() const
{
    return {{"level", level},   {"template", templateName}, {"player", SideJson(player)}, {"ai", SideJson(ai)},
            {"winner", winner}, {"coins", coins},           {"likes", likes},
            {"concept", {{"index", conceptIndex}, {"fill", ShortestDouble(conceptFill)}}},
            {"unlocked_models", unlockedModels},
            {"ladder", ladder},
            {"super_level", superLevel},
            {"next_scene", nextScene}};
}

std::string LevelRecord::ToText() const
{
    return fmt::format("level {:>3} {:<9} {} {:>2} vs {:>2} {:<10} winner {:<6} coins {:>5} likes {:>4} -> {}", level + 1,
                       templateName, player.name, player.total, ai.total, ai.name, winner, coins, likes, nextScene);
}

LevelReporter::LevelReporter(Engine::Application& app) : app_(app)
{
    subscription_ =
        app_.Scenes().sceneLoaded.Subscribe([this](Engine::Scene& scene, Engine::LoadSceneMode mode) {
            // An additive load (the customization screen) opens over the level; it does not end it.
            if (mode == Engine::LoadSceneMode::Single) OnSceneLoaded(scene);
        });
}

LevelReporter::~LevelReporter() { app_.Scenes().sceneLoaded.Unsubscribe(subscription_); }

void LevelReporter::Observe()
{
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (!current_) current_.emplace();
    LevelRecord& r = *current_;
    r.level = GameConstants::Instance().selectedLevel;
    const int index = Controller::levelIndex();
    if (index >= 0 && index < static_cast<int>(gm->levelPrefabNames.size()))
        r.templateName = gm->levelPrefabNames[static_cast<std::size_t>(index)];
    Read(gm->player.Get(), r.player);
    Read(gm->aiPlayer1.Get(), r.ai);
    if (gm->winner) {
        decided_ = true;
        r.winner = gm->winner.Get() == gm->player.Get() ? "player" : "ai";
    }
    r.likes = GameConstants::Instance().eventLikesCount;
    // Sticky: the results screen clears the number before the next scene loads.
    if (GameConstants::Instance().superLevelNumber != -1) r.superLevel = true;
}

void LevelReporter::OnSceneLoaded(Engine::Scene& scene)
{
    if (!current_) return;
    LevelRecord r = std::move(*current_);
    current_.reset();
    if (!decided_) r.winner = "none";
    decided_ = false;
    const auto& record = GameConstants::Instance();
    r.coins = record.score;
    r.conceptIndex = record.conceptUnlockIndex;
    r.conceptFill = record.conceptFillAmount;
    r.ladder = record.curposIndex_Event;
    for (int i = 0; i < kPlainModels; ++i)
        if (record.UnlockedModle(i)) r.unlockedModels.push_back(i);
    // A premium counter of 0 or less is unlocked, as the customization screen reads it.
    for (int k = 0; k < GameConstants::kModleCount - kPlainModels; ++k)
        if (record.RAds_UnlockModle(k) <= 0) r.unlockedModels.push_back(kPlainModels + k);
    r.nextScene = scene.name;
    finished_.push_back(std::move(r));
}

std::vector<LevelRecord> LevelReporter::TakeFinished()
{
    std::vector<LevelRecord> out;
    out.swap(finished_);
    return out;
}

} // namespace FashionDuel
