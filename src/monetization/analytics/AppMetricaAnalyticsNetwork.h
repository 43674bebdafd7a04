#pragma once

#include "monetization/analytics/IAnalyticsAdRevenueService.h"
#include "monetization/analytics/IAnalyticsEventsService.h"
#include "platform/partners/AppMetrica.h"

#include <span>
#include <string>

namespace Monetization::Runtime::Analytics {

/// AppMetrica as an analytics network: live from construction (application load), it
/// forwards custom events and reports every paid impression. Any thread.
class AppMetricaAnalyticsNetwork final : public IAnalyticsEventsService, public IAnalyticsAdRevenueService
{
public:
    /// Activates AppMetrica with the "Configurations/AppMetricaSettings" asset.
    AppMetricaAnalyticsNetwork();

    bool IsInitialized() const { return isInitialized_; }

    void SendEvent(std::string_view name) override;
    /// Parameters deeper than kMaxParameterDepth are not serialised: the event goes out by name.
    void SendEvent(std::string_view name, const AnalyticsParameters& parameters) override;
    /// The words nested as keys, the last as the value (GetJsonFromParams). No words: ignored with a warning.
    void SendEvent(std::string_view name, std::span<const std::string> parameters);
    void SendEvent(std::string_view name, std::string_view json);
    void ReportAdRevenue(const Ads::AdRevenueInfo& adRevenueInfo) override;

    static std::string GetJsonFromParams(std::span<const std::string> data);
    static Partners::AppMetricaAdType GetAdType(Ads::AdFormat format);

private:
    bool isInitialized_ = false;
};

} // namespace Monetization::Runtime::Analytics
