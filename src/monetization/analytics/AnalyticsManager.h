#pragma once

#include "monetization/analytics/HandlerList.h"
#include "monetization/analytics/IAnalyticsAdRevenueService.h"
#include "monetization/analytics/IAnalyticsEventsService.h"
#include "monetization/analytics/IAnalyticsInitialization.h"

#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Monetization::Runtime::Analytics {

/// The one entry through which the SDK and the game report custom events and ad revenue:
/// it creates the analytics networks at application load and fans every call out to the
/// networks of the matching role, in a fixed order. It holds no queue; a network that
/// cannot send yet keeps its own cache.
///
/// Entry points for the bootstrap: `Create()` at code load (once), `Initialize()` at the
/// first consent result (once per process; a later call only warns), `Dispose()` when the
/// SDK component goes. `ReportAdRevenue` may be called on an ad network's thread; the rest
/// belongs to the main thread. A network that throws is logged and skipped: the others
/// still get the call, and nothing reaches the caller.
class AnalyticsManager
{
public:
    using RevenueEvent = HandlerList<const Ads::AdRevenueInfo&>;

    /// Raised once per reported impression, after every revenue network got it. Any thread
    /// may subscribe and unsubscribe.
    static RevenueEvent& OnAdRevenuePaidEvent();

    /// Builds the Firebase, Taichi, Adjust and AppMetrica networks and registers them.
    static void Create();
    static void Initialize();
    static void SendEvent(std::string_view eventName);
    /// Null `parameters` sends the name-only form.
    static void SendEvent(std::string_view eventName, const AnalyticsParameters& parameters);
    /// To AppMetrica alone; the words nest as in `NestedJsonText`. No words: ignored with a warning.
    static void SendAppMetricaEvent(std::string_view eventName, std::span<const std::string> parameters);
    static void SendAppMetricaEvent(std::string_view eventName, std::string_view json);
    static void ReportAdRevenue(const Ads::AdRevenueInfo& adRevenueInfo);
    /// Empties the three role lists; the networks themselves are not told.
    static void Dispose();

    /// Whether the first initialisable network of type T is initialised; false when none is.
    template <class T> static bool IsNetworkInitialized()
    {
        std::shared_ptr<T> network;
        return GetAnalyticsService<T>(network) && network->IsInitialized();
    }
    /// The first initialisable network of type T.
    template <class T> static bool GetAnalyticsService(std::shared_ptr<T>& result)
    {
        for (const auto& network : *Snapshot().initializable)
            if (auto typed = std::dynamic_pointer_cast<T>(network)) {
                result = std::move(typed);
                return true;
            }
        result.reset();
        return false;
    }

    /// Registration by role, in call order (`Create` uses them; tests register their own).
    static void AddInitializable(std::shared_ptr<IAnalyticsInitialization> network);
    static void AddEvents(std::shared_ptr<IAnalyticsEventsService> network);
    static void AddRevenue(std::shared_ptr<IAnalyticsAdRevenueService> network);

private:
    template <class T> using List = std::shared_ptr<const std::vector<std::shared_ptr<T>>>;
    struct Lists
    {
        List<IAnalyticsInitialization> initializable;
        List<IAnalyticsEventsService> events;
        List<IAnalyticsAdRevenueService> revenue;
    };
    struct State
    {
        std::mutex mutex;
        Lists lists;
        bool initialized = false;
        RevenueEvent onAdRevenuePaid;
        State();
    };
    static State& Current();
    /// The lists as they are now; walking a snapshot is safe while another thread registers or disposes.
    static Lists Snapshot();
};

} // namespace Monetization::Runtime::Analytics
