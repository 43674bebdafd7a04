#include "monetization/sdk/MobileToast.h"

#include "platform/engine/Application.h"
#include "platform/partners/AndroidBridge.h"

namespace Monetization::Runtime::Utilities {

namespace {
// android.widget.Toast.LENGTH_SHORT and LENGTH_LONG.
constexpr std::int32_t kLengthShort = 0;
constexpr std::int32_t kLengthLong = 1;

/// Hands a Java object back when the call that got it is over, thrown out of or not.
struct Released
{
    Partners::AndroidObject object;
    ~Released()
    {
        if (object) Partners::Get<Partners::IAndroidBridge>().Release(object);
    }
};
} // namespace

void MobileToast::Show(std::string_view message, bool isLong)
{
    Engine::Application::Current().Context<State>().shown.push_back({std::string(message), isLong});

    Partners::IAndroidBridge& android = Partners::Get<Partners::IAndroidBridge>();
    Partners::AndroidValue current = android.GetStatic(Partners::kPlayerClass, "currentActivity");
    const auto* activity = std::get_if<Partners::AndroidObject>(&current);
    if (!activity || !*activity) {
        Engine::Debug::LogWarning("AndroidToastService: currentActivity is null");
        return;
    }
    Released activityHandle{*activity};
    const Partners::AndroidValue args[] = {*activity, std::string(message),
                                           isLong ? kLengthLong : kLengthShort};
    Partners::AndroidValue made = android.CallStatic("android.widget.Toast", "makeText", args);
    Released toast{std::get_if<Partners::AndroidObject>(&made) ? std::get<Partners::AndroidObject>(made)
                                                               : Partners::AndroidObject{}};
    if (toast.object) android.Call(toast.object, "show", {});
}

const std::vector<MobileToast::Toast>& MobileToast::Shown()
{
    return Engine::Application::Current().Context<State>().shown;
}

} // namespace Monetization::Runtime::Utilities
