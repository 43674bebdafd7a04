#include "monetization/sdk/MonetizationConstants.h"

#include "monetization/sdk/MobileToast.h"
#include "platform/engine/Application.h"
#include "platform/engine/Platform.h"
#include "platform/partners/AndroidBridge.h"

#include <exception>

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

std::optional<std::string> MonetizationConstants::GetAdvertisingID()
{
    using Partners::AndroidObject;
    using Partners::AndroidValue;
    auto& bridge = Partners::Get<Partners::IAndroidBridge>();
    AndroidObject activity;
    try {
        AndroidValue current = bridge.GetStatic(Partners::kPlayerClass, "currentActivity");
        if (auto* object = std::get_if<AndroidObject>(&current)) activity = *object;
        const AndroidValue args[] = {activity};
        AndroidValue id = bridge.CallStatic("com.vorn.utils.DeviceInfo", "getAdvertisingId", args);
        if (activity) bridge.Release(activity);
        if (auto* text = std::get_if<std::string>(&id)) return *text;
        return std::nullopt;
    } catch (const std::exception&) {
        // A missing library or a Java exception: no id, never an error for the caller.
        if (activity) bridge.Release(activity);
        return std::nullopt;
    }
}

} // namespace Monetization::Runtime::Sdk
