#pragma once

#include <functional>
#include <string>

namespace Monetization::Runtime::Ads {

/// Starts one network SDK; `onInitialized` runs once it reports ready, on whatever thread
/// the SDK reports on.
class IAdNetworkService
{
public:
    virtual ~IAdNetworkService() = default;
    virtual void Initialize(std::string appID, std::function<void()> onInitialized) = 0;
};

} // namespace Monetization::Runtime::Ads
