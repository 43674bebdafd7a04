#pragma once

#include "monetization/analytics/IAnalyticsAdRevenueService.h"
#include "monetization/analytics/IAnalyticsEventsService.h"
#include "monetization/analytics/IAnalyticsInitialization.h"
#include "platform/partners/Firebase.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Monetization::Runtime::Analytics {

/// Firebase Analytics as an analytics network: checks that the platform is usable, caches
/// custom events until it is initialised, converts event parameters to Firebase's typed
/// ones and logs one "ad_impression" per paid impression. It owns the process-wide flag
/// `DependenciesAvailable` that remote configuration consults.
///
/// Initialising before the dependency check has reported is remembered: the network
/// initialises as soon as the check reports Available. The cache holds at most
/// kMaxCachedEvents; later events are dropped (counted, and warned about once), so a run
/// whose check never succeeds does not grow without bound.
class FirebaseAnalyticsNetwork final : public IAnalyticsInitialization,
                                       public IAnalyticsEventsService,
                                       public IAnalyticsAdRevenueService,
                                       public std::enable_shared_from_this<FirebaseAnalyticsNetwork>
{
public:
    static constexpr std::size_t kMaxCachedEvents = 128;

    /// True once Firebase reported its dependencies available in this process.
    static bool DependenciesAvailable();
    /// Starts the dependency check; on Available (main thread) runs `onComplete`, then
    /// initialises every network that was asked to initialise before.
    static void CheckAndFixDependenciesAsync(std::function<void()> onComplete);

    void Initialize() override;
    bool IsInitialized() const override { return isInitialized_.load(); }

    void SendEvent(std::string_view name) override;
    void SendEvent(std::string_view name, const AnalyticsParameters& parameters) override;
    /// Any thread.
    void ReportAdRevenue(const Ads::AdRevenueInfo& adRevenueInfo) override;

    /// Firebase's typed parameters in the dictionary's order; empty for none.
    static std::vector<Partners::FirebaseParameter> ConvertToFirebaseParameters(const AnalyticsParameters& parameters);

    std::size_t CachedEventCount() const;
    std::size_t DroppedEventCount() const;

private:
    struct FirebaseEvent
    {
        std::string name;
        AnalyticsParameters parameters; // null: none
    };
    struct Dependencies
    {
        std::mutex mutex;
        bool available = false;
        std::vector<std::weak_ptr<FirebaseAnalyticsNetwork>> waiting;
    };
    static Dependencies& Shared();

    void Send(std::string_view name, const AnalyticsParameters& parameters);

    std::atomic<bool> isInitialized_{false};
    mutable std::mutex mutex_;
    std::vector<FirebaseEvent> cacheEvents_;
    std::size_t droppedEvents_ = 0;
};

} // namespace Monetization::Runtime::Analytics
