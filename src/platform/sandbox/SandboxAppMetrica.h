#pragma once

#include "platform/partners/AppMetrica.h"

namespace Sandbox {

/// Our simulated AppMetrica: every call goes to the partner journal as sdk "AppMetrica".
class SandboxAppMetrica : public Partners::IAppMetrica
{
public:
    void ReportUnhandledException(const Partners::AppMetricaError& error) override;
};

} // namespace Sandbox
