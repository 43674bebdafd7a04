#include "game/tuning/RemoteConfigService.h"

#include "platform/engine/Application.h"
#include "platform/engine/ContentPack.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Partners.h"

#include <algorithm>
#include <cctype>

bool GARemoteConfigProvider::IsReady()
{
    return Partners::Get<Partners::IGameAnalytics>().IsRemoteConfigsReady();
}

std::string GARemoteConfigProvider::GetString(std::string_view key, std::string_view defaultValue)
{
    return Partners::Get<Partners::IGameAnalytics>().GetRemoteConfigsValueAsString(key, defaultValue);
}

RemoteConfigService::RemoteConfigService(std::unique_ptr<IRemoteConfigProvider> provider, LevelExists levelExists)
    : _provider(std::move(provider)), levelExists_(std::move(levelExists))
{
    if (!levelExists_)
        levelExists_ = [](std::string_view name) {
            return Engine::Application::Current().Content().Exists("Levels/" + std::string(name));
        };
}

Engine::Routine RemoteConfigService::Initialize(std::function<void()> onCompleted)
{
    float waited = 0;
    while (_provider && !_provider->IsReady() && waited < MAX_WAIT_TIME) {
        co_await Engine::NextFrame{};
        waited += Engine::Application::Current().Time().unscaledDeltaTime();
    }
    if (onCompleted) onCompleted();
}

nlohmann::json RemoteConfigService::ReadJson(std::string_view key)
{
    const std::string text = _provider ? _provider->GetString(key, "") : std::string();
    Engine::Debug::Log(text);
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) Engine::Debug::LogError("RemoteConfig parse failed for key: " + std::string(key));
    return json;
}

void RemoteConfigService::Report(const std::vector<std::string>& problems)
{
    for (const auto& problem : problems) Engine::Debug::LogWarning(problem);
}

bool RemoteConfigService::GetBool(std::string_view key, bool defaultValue)
{
    if (!_provider) return defaultValue;
    std::string text = _provider->GetString(key, defaultValue ? "True" : "False");
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true") return true;
    if (text == "false") return false;
    Engine::Debug::LogWarningFormat("{}: expected true or false, found \"{}\"; keeps {}", key,
                                    text.size() > 64 ? text.substr(0, 64) + "..." : text, defaultValue);
    return defaultValue;
}
