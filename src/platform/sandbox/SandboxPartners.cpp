#include "platform/sandbox/SandboxPartners.h"

#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxAndroidBridge.h"
#include "platform/sandbox/SandboxAppMetrica.h"
#include "platform/sandbox/SandboxGadsme.h"
#include "platform/sandbox/SandboxGameAnalytics.h"
#include "platform/sandbox/SandboxMaxSdk.h"
#include "platform/sandbox/SandboxVibration.h"

#include <memory>

namespace Sandbox {

void InstallAll() { InstallAll({}); }

void InstallAll(const std::filesystem::path& dataDir)
{
    SandboxAndroidBridge::Options bridge;
    bridge.logDirectory = dataDir;
    auto android = std::make_shared<SandboxAndroidBridge>(bridge);
    DefineVibrationPlugin(*android);
    Partners::Install<Partners::IAndroidBridge>(android);
    Partners::Install<Partners::IAppMetrica>(std::make_shared<SandboxAppMetrica>());
    Partners::Install<Partners::IGameAnalytics>(std::make_shared<SandboxGameAnalytics>());
    Partners::Install<Partners::IMaxSdk>(std::make_shared<SandboxMaxSdk>());
    Partners::Install<Partners::IGadsme>(std::make_shared<SandboxGadsme>());
}

} // namespace Sandbox
