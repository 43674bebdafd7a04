#pragma once

#include "monetization/ads/IAdNetworkService.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Monetization::Runtime::Ads {

/// Starts the MAX SDK (never on small devices while the remote switch says so) and
/// reports its start to analytics.
class AdNetworkAppLovin final : public IAdNetworkService, public std::enable_shared_from_this<AdNetworkAppLovin>
{
public:
    void Initialize(std::string appID, std::function<void()> onInitialized) override;

    /// MAX reported a country code. Main thread.
    bool CountryFound = false;

private:
    std::mutex mutex_;
    std::function<void()> callback;
};

} // namespace Monetization::Runtime::Ads
