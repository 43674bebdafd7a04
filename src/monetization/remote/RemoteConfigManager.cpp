/*
 * Keeps one service and one settings record in the application's context and serves them through
 * static calls. Once Initialize has subscribed it, CreateAndUpdateConfig runs on each fetch result
 * and applies the settings text to the record. Handlers and defaults belong to the service object,
 * so replacing the service loses both.
 */
#include "monetization/remote/RemoteConfigManager.h"

#include "monetization/remote/FirebaseRemoteConfigService.h"
#include "monetization/sdk/Message.h"
#include "platform/engine/Application.h"

namespace Monetization::Runtime::Remote {

RemoteConfigManager::State::State() : remoteConfig(std::make_shared<FirebaseRemoteConfigService>())
{}

RemoteConfigManager::State& RemoteConfigManager::Current()
{
    return Engine::Application::Current().Context<State>();
}

BaseRemoteConfigService& RemoteConfigManager::Service() { return *Current().remoteConfig; }

void RemoteConfigManager::SetService(std::shared_ptr<BaseRemoteConfigService> service)
{
    if (!service) return;
    Current().remoteConfig = std::move(service);
    // The new service has no handlers yet; clearing the flag lets the next Initialize subscribe
    // the record's update to it.
    Current().subscribed = false;
}

void RemoteConfigManager::AddOrUpdateValue(const std::string& key, RemoteDefault value)
{
    Service().AddOrUpdateValue(key, std::move(value));
}

BaseRemoteConfigService::FetchCompleteEvent& RemoteConfigManager::OnFetchComplete()
{
    return Service().OnFetchComplete();
}

BaseRemoteConfigService::FetchCompleteWithSuccessEvent& RemoteConfigManager::OnFetchCompleteWithSuccess()
{
    return Service().OnFetchCompleteWithSuccess();
}

RemoteConfiguration& RemoteConfigManager::Configuration()
{
    auto& state = Current();
    if (!state.m_Configuration) CreateAndUpdateConfig(false, {});
    return *state.m_Configuration;
}

void RemoteConfigManager::KeepNextInterstitialDelay(int seconds)
{
    Current().keptInterstitialDelay = seconds;
    Configuration().NextInterstitialDelay = seconds;
}

void RemoteConfigManager::Initialize()
{
    auto& state = Current();
    // Subscribing before the service starts ensures that its first result reaches the record.
    if (!state.subscribed) Service().OnFetchCompleteWithSuccess().Add(&RemoteConfigManager::CreateAndUpdateConfig);
    state.subscribed = true;
    Service().Initialize();
}

void RemoteConfigManager::CreateAndUpdateConfig(bool, const std::string&)
{
    auto& state = Current();
    // The record is created only when absent and then changed in place, so references from
    // Configuration() stay valid across refreshes, until Dispose.
    if (!state.m_Configuration) state.m_Configuration.emplace();
    const std::string settings = GetRemoteValue<std::string>(std::string(REMOTE_KEY)).Value;
    std::vector<std::string> problems;
    state.m_Configuration->Apply(settings, problems);
    for (const auto& problem : problems) Logger::Message::LogWarning(Logger::Tag::Firebase, problem);
    // Must follow Apply, which may write its own delay: with 30 kept and 60 in the settings, the
    // record ends at 30.
    if (state.keptInterstitialDelay) state.m_Configuration->NextInterstitialDelay = *state.keptInterstitialDelay;
}

void RemoteConfigManager::Dispose()
{
    auto& state = Current();
    state.m_Configuration.reset();
    // A new object also starts uninitialized, so a later Initialize can fetch again.
    state.remoteConfig = std::make_shared<FirebaseRemoteConfigService>();
    state.subscribed = false;
    // keptInterstitialDelay stays: the game tunes its gap once per process.
}

} // namespace Monetization::Runtime::Remote
