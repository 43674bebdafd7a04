#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <vector>

/// The game's reader of the GameAnalytics remote configs. For now only the values the
/// gameplay reads, at their launch defaults; each is process-wide and reached through a
/// static function returning a reference to it:
///
///     if (RemoteConfigBootstrap::isRemoteconfigReady()) names = RemoteConfigBootstrap::levelPrefabNames();
class RemoteConfigBootstrap : public Engine::Component
{
public:
    /// The level template names in play order; empty until the bootstrap sets its defaults.
    static std::vector<std::string>& levelPrefabNames();
    /// Whether the model-guide panel may be offered. Launch default false.
    static bool& canShowModelGuidePanel();
    /// Whether in-game interstitials may come from MAX. Launch default true.
    static bool& canShowIngameMaxInter();
    /// Whether successive in-game interstitials alternate between the networks. Launch default false.
    static bool& ShowAlternatIngameInter();
    /// Set once the remote values have been applied. Launch default false.
    static bool& isRemoteconfigReady();
};
