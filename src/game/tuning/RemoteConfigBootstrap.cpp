#include "game/tuning/RemoteConfigBootstrap.h"

#include "platform/engine/Application.h"

namespace {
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
