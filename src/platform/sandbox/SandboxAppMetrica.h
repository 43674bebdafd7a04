#pragma once

#include "platform/partners/AppMetrica.h"

#include <mutex>
#include <optional>

namespace Sandbox {

/// Our simulated AppMetrica: every call goes to the partner journal as sdk "AppMetrica".
/// Reports before Activate are journalled as dropped; unhandled exceptions are always
/// taken (crash reporting starts with the process). Any thread.
class SandboxAppMetrica : public Partners::IAppMetrica
{
public:
    void Activate(const Partners::AppMetricaConfig& config) override;
    void ReportEvent(std::string_view name) override;
    void ReportEvent(std::string_view name, std::string_view json) override;
    void ReportAdRevenue(const Partners::AppMetricaAdRevenue& revenue) override;
    void ReportExternalAttribution(Partners::AppMetricaAttributionSource source,
                                   const nlohmann::ordered_json& attribution) override;
    void ReportUnhandledException(const Partners::AppMetricaError& error) override;

    bool IsActivated() const;

private:
    mutable std::mutex mutex_;
    bool activated_ = false;
};

} // namespace Sandbox
