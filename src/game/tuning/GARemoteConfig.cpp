/*
 * Waits for GameAnalytics to report its remote configs ready, then logs the first level name found
 * in the "GameConfig" text, followed by the raw text.
 */
#include "game/tuning/GARemoteConfig.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Partners.h"

#include <nlohmann/json.hpp>

std::string GARemoteConfig::FirstLevel(std::string_view text)
{
    // Exceptions are off, so malformed text gives a discarded value, which is not an object and
    // returns empty. The text "3" parses as a number and ends the same way.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return {};
    const auto levels = json.find("levelPrefabName");
    if (levels == json.end() || !levels->is_array() || levels->empty() || !levels->front().is_string()) return {};
    return levels->front().get<std::string>();
}

void GARemoteConfig::Awake()
{
    Engine::KeepAcrossScenes(gameObject());
}

void GARemoteConfig::Start()
{
    StartRoutine(LogWhenReady());
}

Engine::Routine GARemoteConfig::LogWhenReady()
{
    co_await Engine::WaitUntil{[] { return Partners::Get<Partners::IGameAnalytics>().IsRemoteConfigsReady(); }};
    const std::string value = Partners::Get<Partners::IGameAnalytics>().GetRemoteConfigsValueAsString("GameConfig", "3");
    Engine::Debug::LogError("level1 ->" + FirstLevel(value));
    Engine::Debug::LogError("RemoteValue ->" + value);
}
