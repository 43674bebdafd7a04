#include "LevelReport.h"

#include "game/core/Controller.h"
#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "game/tuning/MyAdsManager.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "platform/sandbox/SandboxAdNetwork.h"
#include "platform/engine/Application.h"
#include "platform/engine/Text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <string>

namespace FashionDuel {

void AdTally::Add(const AdTally& other)
{
    for (const auto& [format, byNetwork] : other.impressions)
        for (const auto& [network, count] : byNetwork) impressions[format][network] += count;
    for (const auto& [currency, amount] : other.revenue) revenue[currency] += amount;
    for (const auto& [format, byNetwork] : other.revenueUsd)
        for (const auto& [network, amount] : byNetwork) revenueUsd[format][network] += amount;
    for (const auto& [format, byNetwork] : other.showFailures)
        for (const auto& [network, count] : byNetwork) showFailures[format][network] += count;
    rewards += other.rewards;
    duplicateRewards += other.duplicateRewards;
    adSeconds += other.adSeconds;
}

int AdTally::ImpressionCount() const
{
    int n = 0;
    for (const auto& [format, byNetwork] : impressions)
        for (const auto& [network, count] : byNetwork) n += count;
    return n;
}

nlohmann::ordered_json AdTally::ToJson() const
{
    // Micro-units and centiseconds: the same run prints the same digits.
    auto round = [](double v, int digits) { return std::stod(fmt::format("{:.{}f}", v, digits)); };
    nlohmann::ordered_json byFormat = nlohmann::ordered_json::object();
    for (const auto& [format, byNetwork] : impressions) {
        nlohmann::ordered_json networks = nlohmann::ordered_json::object();
        for (const auto& [network, count] : byNetwork) networks[network] = count;
        byFormat[format] = std::move(networks);
    }
    nlohmann::ordered_json money = nlohmann::ordered_json::object();
    for (const auto& [currency, amount] : revenue) money[currency] = round(amount, 6);
    nlohmann::ordered_json out = {{"impressions", std::move(byFormat)},
                                  {"revenue", std::move(money)},
                                  {"rewards", rewards},
                                  {"ad_seconds", round(adSeconds, 2)}};
    // Only when there is one: a second reward for one video is a fault.
    if (duplicateRewards > 0) out["duplicate_rewards"] = duplicateRewards;
    return out;
}

namespace {
// The reporter reads every frame; assigning into the strings already there reuses their
// storage, so a frame of a level allocates nothing here.
// A garment's name is copied only when another garment, or a renamed one, is in its slot.
void Read(const Controller* c, LevelRecord::Side& side, std::vector<LevelReporter::Copied>& copied)
{
    if (!c) {
        side.name.clear();
        side.garments.clear();
        copied.clear();
        side.total = 0;
        return;
    }
    if (c->nameText) side.name = c->nameText->text;
    else side.name.clear();
    side.garments.resize(c->currentDress.size());
    copied.resize(c->currentDress.size());
    for (std::size_t i = 0; i < c->currentDress.size(); ++i) {
        const Engine::GameObject* g = c->currentDress[i].Get();
        const LevelReporter::Copied now = g ? LevelReporter::Copied{g->instanceId(), g->renames(), true}
                                            : LevelReporter::Copied{};
        if (now == copied[i]) continue;
        if (g) side.garments[i] = g->name();
        else side.garments[i].clear();
        copied[i] = now;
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
            {"next_scene", nextScene},
            {"ads", ads.ToJson()}};
}

std::string LevelRecord::ToText() const
{
    return fmt::format("level {:>3} {:<9} {} {:>2} vs {:>2} {:<10} winner {:<6} coins {:>5} likes {:>4} -> {}", level + 1,
                       templateName, player.name, player.total, ai.total, ai.name, winner, coins, likes, nextScene);
}

LevelReporter::LevelReporter(Engine::Application& app) : app_(app)
{
    std::weak_ptr<RevenueInbox> inbox = inbox_;
    revenueSubscription_ = Monetization::Runtime::Analytics::AnalyticsManager::OnAdRevenuePaidEvent().Add(
        [inbox](const Monetization::Runtime::Ads::AdRevenueInfo& info) {
            auto box = inbox.lock();
            if (!box) return;
            std::lock_guard lock(box->mutex);
            const std::string format(Monetization::Runtime::Ads::ToString(info.AdFormat));
            ++box->pending.impressions[format][info.Platform];
            const std::string currency = info.Currency.empty() ? "USD" : info.Currency;
            box->pending.revenue[currency] += info.Revenue;
            if (currency == "USD") box->pending.revenueUsd[format][info.Platform] += info.Revenue;
            box->filled.store(true, std::memory_order_release);
        });
    subscription_ =
        app_.Scenes().sceneLoaded.Subscribe([this](Engine::Scene& scene, Engine::LoadSceneMode mode) {
            // An additive load (the customization screen) opens over the level; it does not end it.
            if (mode == Engine::LoadSceneMode::Single) OnSceneLoaded(scene);
        });
}

LevelReporter::~LevelReporter()
{
    app_.Scenes().sceneLoaded.Unsubscribe(subscription_);
    Monetization::Runtime::Analytics::AnalyticsManager::OnAdRevenuePaidEvent().Remove(revenueSubscription_);
}

void LevelReporter::TakeAds(LevelRecord& record)
{
    if (!pendingAny_) return;
    record.ads.Add(pending_);
    pending_ = AdTally{};
    pendingAny_ = false;
}

void LevelReporter::Observe()
{
    // What happened this frame joins the level in play, or waits for the next one. Most
    // frames have nothing: the tally is built only for one that has.
    const bool filled = inbox_->filled.load(std::memory_order_acquire);
    const int rewards = MyAdsManager::RewardsGranted(), duplicates = MyAdsManager::DuplicateRewards();
    const double adSeconds = Sandbox::VisibleAdOverlay() ? app_.Time().unscaledDeltaTimeExact() : 0;
    if (filled || rewards != rewardsSeen_ || duplicates != duplicatesSeen_ || adSeconds > 0) {
        AdTally frame;
        if (filled) {
            std::lock_guard lock(inbox_->mutex);
            std::swap(frame, inbox_->pending);
            inbox_->filled.store(false, std::memory_order_relaxed);
        }
        frame.rewards = rewards - rewardsSeen_;
        frame.duplicateRewards = duplicates - duplicatesSeen_;
        frame.adSeconds = adSeconds;
        if (!frame.impressions.empty() || frame.rewards || frame.duplicateRewards || frame.adSeconds > 0) {
            pending_.Add(frame);
            pendingAny_ = true;
            total_.Add(frame);
        }
    }
    rewardsSeen_ = rewards;
    duplicatesSeen_ = duplicates;

    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (!current_) {
        current_.emplace();
        playerCopied_.clear();
        aiCopied_.clear();
    }
    LevelRecord& r = *current_;
    TakeAds(r);
    const GameConstants& record = GameConstants::Instance();
    r.level = record.selectedLevel;
    const int index = Controller::levelIndex();
    if (index >= 0 && index < static_cast<int>(gm->levelPrefabNames.size()))
        r.templateName = gm->levelPrefabNames[static_cast<std::size_t>(index)];
    Read(gm->player.Get(), r.player, playerCopied_);
    Read(gm->aiPlayer1.Get(), r.ai, aiCopied_);
    if (gm->winner) {
        decided_ = true;
        r.winner = gm->winner.Get() == gm->player.Get() ? "player" : "ai";
    }
    r.likes = record.eventLikesCount;
    // Sticky: the results screen clears the number before the next scene loads.
    if (record.superLevelNumber != -1) r.superLevel = true;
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
