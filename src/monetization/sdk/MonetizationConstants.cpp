#include "monetization/sdk/MonetizationConstants.h"

#include "monetization/sdk/MobileToast.h"
#include "platform/engine/Application.h"
#include "platform/engine/Platform.h"

namespace Monetization::Runtime::Sdk {

namespace {
constexpr std::string_view kUseLogsKey = "UseLogs";
} // namespace

bool MonetizationConstants::UseLogs()
{
    if (Engine::Platform::Get().isEditor()) return true;
    Engine::KeyValueStore& store = Engine::Application::Current().Store();
    return store.GetInt(kUseLogsKey, 0) == 1;
}

void MonetizationConstants::EnableLogs()
{
    Utilities::MobileToast::ShowShort("Logs Enabled");
    Engine::KeyValueStore& store = Engine::Application::Current().Store();
    store.SetInt(kUseLogsKey, 1);
    store.Save();
}

} // namespace Monetization::Runtime::Sdk
