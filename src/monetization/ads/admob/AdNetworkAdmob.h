#pragma once

#include "monetization/ads/IAdNetworkService.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Monetization::Runtime::Ads {

/// Starts the Google Mobile Ads SDK with its events off the main thread.
class AdNetworkAdmob final : public IAdNetworkService, public std::enable_shared_from_this<AdNetworkAdmob>
{
public:
    void Initialize(std::string appID, std::function<void()> onInitialized) override;

private:
    std::mutex mutex_;
    std::function<void()> callback;
};

} // namespace Monetization::Runtime::Ads
