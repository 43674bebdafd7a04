#pragma once

#include "game/tuning/RemoteConfigRecords.h"
#include "game/tuning/RemoteConfigService.h"
#include "platform/engine/Component.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The game's reader of the GameAnalytics remote configs "GameConfig", "AdConfig" and
/// "ShowGuidePanel": a persistent component that waits for GameAnalytics to start and its
/// remote configs to arrive, then applies them once per process. The values it sets are
/// process-wide and reached through static functions returning a reference to each:
///
///     if (RemoteConfigBootstrap::isRemoteconfigReady()) names = RemoteConfigBootstrap::levelPrefabNames();
///
/// The default records are content assets (Tuning/GameConfigDefaultSO, Tuning/AdConfigDefaultSO),
/// loaded when the bootstrap wakes unless they were set before.
class RemoteConfigBootstrap : public Engine::Component
{
public:
    std::optional<GameConfigDefaultSO> gameDefault;
    std::optional<AdConfigDefaultSO> adDefault;

    /// The level template names in play order: `gameDefault`'s once the bootstrap wakes.
    static std::vector<std::string>& levelPrefabNames();
    /// Whether the model-guide panel may be offered. Launch default false.
    static bool& canShowModelGuidePanel();
    /// Whether in-game interstitials may come from MAX. Launch default true.
    static bool& canShowIngameMaxInter();
    /// Whether successive in-game interstitials alternate between the networks. Launch default false.
    static bool& ShowAlternatIngameInter();
    /// Set once the remote values have been applied. Launch default false.
    static bool& isRemoteconfigReady();

    /// Creates the process's remote tuning readers (this bootstrap, FirebaseRemote and the
    /// GARemoteConfig diagnostic) unless they are there already. The first scene calls it.
    static void CreateReaders();

    /// Applies the remote values: the level list and the ranking switch, the interstitial
    /// gap and network rules, the guide panel switch.
    void OnConfigReady();

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine GameAnalytics_onInitialize();

    std::unique_ptr<RemoteConfigService> _service;
};
