/*
 * Carries the GameAnalytics remote configs into process-wide tuning values. Waking puts the
 * default level list in place, then a routine waits for the SDK and its configs, and the service's
 * completion callback applies the results. The values live in the application's context and are
 * handed out by reference, so callers can write them as well as read them.
 */
#include "game/tuning/RemoteConfigBootstrap.h"

#include "game/core/GameConstants.h"
#include "game/tuning/FirebaseRemote.h"
#include "game/tuning/GARemoteConfig.h"
#include "monetization/remote/RemoteConfigManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Partners.h"

namespace {
// These initial values hold until the bootstrap or a caller writes through one of the accessors,
// so they are what the game sees when the remote configs do not arrive.
struct RemoteTuning
{
    std::vector<std::string> levelPrefabNames;
    bool canShowModelGuidePanel = false;
    bool canShowIngameMaxInter = true;
    bool ShowAlternatIngameInter = false;
    bool isRemoteconfigReady = false;
};

RemoteTuning& Tuning()
{
    return Engine::Application::Current().Context<RemoteTuning>();
}
} // namespace

std::vector<std::string>& RemoteConfigBootstrap::levelPrefabNames()
{
    return Tuning().levelPrefabNames;
}
bool& RemoteConfigBootstrap::canShowModelGuidePanel()
{
    return Tuning().canShowModelGuidePanel;
}
bool& RemoteConfigBootstrap::canShowIngameMaxInter()
{
    return Tuning().canShowIngameMaxInter;
}
bool& RemoteConfigBootstrap::ShowAlternatIngameInter()
{
    return Tuning().ShowAlternatIngameInter;
}
bool& RemoteConfigBootstrap::isRemoteconfigReady()
{
    return Tuning().isRemoteconfigReady;
}

void RemoteConfigBootstrap::CreateReaders()
{
    // Each reader is looked up on its own, so a repeated call adds just the ones that are not
    // found.
    if (!Engine::FindFirst<RemoteConfigBootstrap>(true))
        Engine::CreateGameObject("RemoteConfigBootstrap").AddComponent<RemoteConfigBootstrap>();
    if (!Engine::FindFirst<FirebaseRemote>(true)) Engine::CreateGameObject("FirebaseRemote").AddComponent<FirebaseRemote>();
    if (!Engine::FindFirst<GARemoteConfig>(true)) Engine::CreateGameObject("GARemoteConfig").AddComponent<GARemoteConfig>();
}

void RemoteConfigBootstrap::Awake()
{
    Engine::KeepAcrossScenes(gameObject());
    const auto& content = Engine::Application::Current().Content();
    if (!gameDefault) gameDefault = GameConfigDefaultSO::Load(content);
    if (!adDefault) adDefault = AdConfigDefaultSO::Load(content);
    // Gives the game a level list before any remote answer. Without a default asset the list is
    // left as it was.
    if (gameDefault) levelPrefabNames() = gameDefault->defaultConfig.levelPrefabName;
}

void RemoteConfigBootstrap::Start()
{
    StartRoutine(GameAnalytics_onInitialize());
}

Engine::Routine RemoteConfigBootstrap::GameAnalytics_onInitialize()
{
    co_await Engine::WaitUntil{[] { return Partners::Get<Partners::IGameAnalytics>().IsInitialized(); }};
    Engine::Debug::Log("[GA Tracking] initialized");
    co_await Engine::WaitUntil{[] { return Partners::Get<Partners::IGameAnalytics>().IsRemoteConfigsReady(); }};
    // The service is a member because it is needed beyond this statement: Initialize is awaited on
    // it, and OnConfigReady reads the configs from it.
    _service = std::make_unique<RemoteConfigService>(std::make_unique<GARemoteConfigProvider>());
    co_await _service->Initialize([this] { OnConfigReady(); });
}

void RemoteConfigBootstrap::OnConfigReady()
{
    Engine::Debug::Log("[GARemote Tracking] OnConfigReady()");
    // This method is public, so it can run before the routine has made a service.
    if (!_service) _service = std::make_unique<RemoteConfigService>(std::make_unique<GARemoteConfigProvider>());
    // The default record is the fallback passed to the service. With no default there is nothing
    // to fall back on, so the level list and the ranking switch keep their values.
    if (gameDefault) {
        const auto game = _service->GetConfig("GameConfig", *gameDefault).defaultConfig;
        // The reader refuses an empty or unknown list, so this is always a list of templates.
        levelPrefabNames() = game.levelPrefabName;
        GameConstants::Instance().isRankingOn = game.rankingEnabled;
        Engine::Debug::Log("[GARemote Tracking] GameConfig Done ->");
    }
    // Handled apart from the game record, so a missing default for one does not hold back the
    // other.
    if (adDefault) {
        const auto ad = _service->GetConfig("AdConfig", *adDefault).defaultConfig;
        // Kept over every later "AdsSettings" refresh: the game's gap is the one the ads pace by.
        Monetization::Runtime::Remote::RemoteConfigManager::KeepNextInterstitialDelay(ad.interstitialDelay);
        canShowIngameMaxInter() = ad.canShowIngameMaxInter;
        ShowAlternatIngameInter() = ad.ShowAlternateInter;
        Engine::Debug::Log("[GARemote Tracking] ADConfig Done ->");
        Engine::Debug::LogFormat("[GARemote Tracking] CanShowMaxInter -> {}", ad.canShowIngameMaxInter ? "True" : "False");
        Engine::Debug::LogFormat("[GARemote Tracking] Ads Config Done -> InterDelay {}", ad.interstitialDelay);
    }
    canShowModelGuidePanel() = _service->GetBool("ShowGuidePanel", false);
    // Raised last, so code that sees true finds the values above already applied. It is raised
    // even when a default record was absent and its part was skipped.
    isRemoteconfigReady() = true;
}
