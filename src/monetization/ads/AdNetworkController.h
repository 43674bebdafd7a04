#pragma once

#include "monetization/ads/AdUnit.h"
#include "monetization/ads/IAdNetworkService.h"
#include "monetization/sdk/AdUnitsConfiguration.h"
#include "monetization/sdk/TypeName.h"
#include "platform/engine/Log.h"

#include <memory>
#include <vector>

namespace Monetization::Runtime::Ads {

/// Binds one network SDK to its five units and hands them their ids once the SDK is ready.
/// Main thread, except the SDK's completion, which only enqueues `OnCompelete`.
class AdNetworkController : public std::enable_shared_from_this<AdNetworkController>
{
public:
    AdNetworkController(std::vector<std::shared_ptr<AdUnit>> adUnits, std::shared_ptr<IAdNetworkService> network,
                        Configurations::AdNetworkInfo info);

    bool IsInitialized() const { return isInitialized_; }

    void Initialize();
    /// Spelled so by the system. Gives each unit its id, then marks the network ready.
    void OnCompelete();

    /// The first usable unit of type T, or null (with a console warning).
    template <class T>
    T* GetAdType() const
    {
        for (const auto& unit : adUnits)
            if (auto* typed = dynamic_cast<T*>(unit.get()); typed && !typed->IsAdUnitEmpty()) return typed;
        WarnMissing(Utilities::QualifiedTypeName(typeid(T)));
        return nullptr;
    }
    /// The first unit of type T, usable or not, or null (with a console warning).
    template <class T>
    T* GetAdType2() const
    {
        for (const auto& unit : adUnits)
            if (auto* typed = dynamic_cast<T*>(unit.get())) return typed;
        WarnMissing(Utilities::QualifiedTypeName(typeid(T)));
        return nullptr;
    }
    template <class T>
    bool TryGetAdType(T*& result) const
    {
        result = GetAdType<T>();
        return result != nullptr;
    }

    std::vector<std::shared_ptr<AdUnit>> adUnits;
    Configurations::AdNetworkInfo adUnitInfo;
    std::shared_ptr<IAdNetworkService> adNetwork;

private:
    static void WarnMissing(const std::string& typeName);
    bool isInitialized_ = false;
};

} // namespace Monetization::Runtime::Ads
