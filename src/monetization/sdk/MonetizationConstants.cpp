#include "monetization/sdk/MonetizationConstants.h"

#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/MonetizationPreferences.h"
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

Partners::AdmobAdRequest MonetizationConstants::CreateAdRequest()
{
    Partners::AdmobAdRequest request;
    const bool personalized = MonetizationPreferences::PersonalizedAds.Get();
    request.extras.emplace("npa", std::string(personalized ? "0" : "1"));
    return request;
}

Configurations::AdNetworkInfo MonetizationConstants::GetAdmobTestAds()
{
    using Ads::AdFormat;
    using Unit = Configurations::AdNetworkInfo::AdUnitIdInfo;
    return Configurations::AdNetworkInfo(
        "ca-app-pub-3940256099942544~3347511713",
        {Unit(AdFormat::CollapsibleBanner, "ca-app-pub-3940256099942544/2014213617"),
         Unit(AdFormat::Banner, "ca-app-pub-3940256099942544/6300978111"),
         Unit(AdFormat::MRec, "ca-app-pub-3940256099942544/6300978111"),
         Unit(AdFormat::Interstitial, "ca-app-pub-3940256099942544/1033173712"),
         Unit(AdFormat::Rewarded, "ca-app-pub-3940256099942544/5224354917")});
}

} // namespace Monetization::Runtime::Sdk
