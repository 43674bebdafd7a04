#include "monetization/ads/AdNetworkController.h"

#include "monetization/sdk/ThreadDispatcher.h"

namespace Monetization::Runtime::Ads {

AdNetworkController::AdNetworkController(std::vector<std::shared_ptr<AdUnit>> units,
                                         std::shared_ptr<IAdNetworkService> network,
                                         Configurations::AdNetworkInfo info)
    : adUnits(std::move(units)), adUnitInfo(std::move(info)), adNetwork(std::move(network))
{}

void AdNetworkController::Initialize()
{
    if (!adNetwork) return;
    std::weak_ptr<AdNetworkController> self = weak_from_this();
    // The SDK reports on its own thread: the units are touched on the main thread only.
    adNetwork->Initialize(adUnitInfo.AppKey, [self] {
        Utilities::ThreadDispatcher::Enqueue([self] {
            if (auto controller = self.lock()) controller->OnCompelete();
        });
    });
}

void AdNetworkController::OnCompelete()
{
    if (isInitialized_) return; // a second ready report hands out no ids again
    for (const auto& unit : adUnits) {
        Configurations::AdNetworkInfo::AdUnitIdInfo info;
        if (!adUnitInfo.TryGetAdUnitInfo(unit->AdType(), info)) continue;
        if (!info.AdUnitId || info.AdUnitId->empty()) continue;
        unit->Initialize(*info.AdUnitId);
    }
    isInitialized_ = true;
}

void AdNetworkController::WarnMissing(const std::string& typeName)
{
    Engine::Debug::LogWarning("No ad found for type : " + typeName);
}

} // namespace Monetization::Runtime::Ads
