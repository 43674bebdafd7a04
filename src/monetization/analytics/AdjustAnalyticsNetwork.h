#pragma once

#include "monetization/analytics/IAnalyticsAdRevenueService.h"
#include "monetization/analytics/IAnalyticsInitialization.h"
#include "platform/partners/Adjust.h"

#include <atomic>
#include <optional>
#include <string>

namespace Monetization::Runtime::Analytics {

/// Adjust as an analytics network: starts the Adjust SDK on the first consent result,
/// reports every paid impression, turns Adjust's attribution into a user channel and a
/// tracker kind for GameAnalytics, and forwards the attribution to AppMetrica.
class AdjustAnalyticsNetwork final : public IAnalyticsInitialization, public IAnalyticsAdRevenueService
{
public:
    /// Starts Adjust once; a later call does nothing.
    void Initialize() override;
    bool IsInitialized() const override { return isInitialized_.load(); }
    /// Any thread.
    void ReportAdRevenue(const Ads::AdRevenueInfo& adRevenueInfo) override;

    /// What an attribution turns into. Missing texts count as empty; a ":" in a part
    /// would split the design-event id, so it becomes "_".
    struct UserSource
    {
        std::string channel;
        std::string trackerKind;
        std::string networkEvent;
        std::string trackerEvent;
    };
    static UserSource Classify(const Partners::AdjustAttribution& attribution);
    /// "applovin_max_sdk" for AppLovin, "admob_sdk" for Admob, none for anything else.
    static std::optional<std::string> GetAdSource(std::string_view adPlatform);

private:
    static void OnAttributionChanged(const Partners::AdjustAttribution& attribution);

    std::atomic<bool> isInitialized_{false};
    std::atomic<bool> started_{false};
};

} // namespace Monetization::Runtime::Analytics
