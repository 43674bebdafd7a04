#include "platform/sandbox/SandboxAppMetrica.h"

#include "platform/engine/Application.h"

namespace Sandbox {

void SandboxAppMetrica::ReportUnhandledException(const Partners::AppMetricaError& error)
{
    Engine::Application::Current().Journal().Record(
        "AppMetrica", "reportUnhandledException",
        {{"type", error.type}, {"message", error.message}, {"stackTrace", error.stackTrace}});
}

} // namespace Sandbox
