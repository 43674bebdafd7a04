/*
 * Records each requested toast in application-wide state and then passes it to the toast service.
 * The Android service works in two steps: it looks up the current activity on the calling thread,
 * then posts an action that makes and shows the toast on the UI thread. The recorded list is
 * independent of the service's success, and the visible toasts are worked out from it by time
 * alone.
 */
#include "monetization/sdk/MobileToast.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/partners/AndroidBridge.h"

#include <fmt/format.h>

namespace Monetization::Runtime::Utilities {

namespace {
// android.widget.Toast.LENGTH_SHORT and LENGTH_LONG.
constexpr std::int32_t kLengthShort = 0;
constexpr std::int32_t kLengthLong = 1;
// Bounds the record: adding the 257th toast drops the oldest one.
constexpr std::size_t kKeptToasts = 256;

/// Hands a Java object back when the call that got it is over, thrown out of or not.
struct Released
{
    Partners::AndroidObject object;
    ~Released()
    {
        if (!object) return;
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program; it is logged instead.
        try {
            Partners::Get<Partners::IAndroidBridge>().Release(object);
        } catch (...) {
            Engine::Debug::LogCurrentException("AndroidToastService: releasing a handle");
        }
    }
};
} // namespace

void AndroidToastService::Show(std::string_view message, bool isLong)
{
    try {
        Partners::IAndroidBridge& android = Partners::Get<Partners::IAndroidBridge>();
        Partners::AndroidValue current = android.GetStatic(Partners::kPlayerClass, "currentActivity");
        const auto* activity = std::get_if<Partners::AndroidObject>(&current);
        // Covers both a value that is not an object and an object handle that is empty.
        if (!activity || !*activity) {
            Engine::Debug::LogWarning("AndroidToastService: currentActivity is null");
            return;
        }
        // The activity handle travels with the action and is given back on the UI thread.
        auto activityHandle = std::make_shared<Released>(Released{*activity});
        // The text is copied into the action because the caller's view may no longer be valid when
        // the UI thread runs it.
        android.RunOnUiThread(*activity, [activityHandle, text = std::string(message), isLong] {
            // The outer handler guards only the posting. The action can run after that has
            // returned, so it needs a handler of its own.
            try {
                auto& bridge = Partners::Get<Partners::IAndroidBridge>();
                const Partners::AndroidValue args[] = {activityHandle->object, text,
                                                       isLong ? kLengthLong : kLengthShort};
                Partners::AndroidValue made = bridge.CallStatic("android.widget.Toast", "makeText", args);
                const auto* toastObject = std::get_if<Partners::AndroidObject>(&made);
                Released toast{toastObject ? *toastObject : Partners::AndroidObject{}};
                if (toast.object) bridge.Call(toast.object, "show", {});
            } catch (...) {
                Engine::Debug::LogCurrentException("AndroidToastService: the toast could not be shown");
            }
        });
    } catch (...) {
        Engine::Debug::LogCurrentException("AndroidToastService: the toast could not be posted");
    }
}

void MobileToast::Show(std::string_view message, bool isLong)
{
    auto& app = Engine::Application::Current();
    auto& state = app.Context<State>();
    // Recorded before the service is called, so a toast that fails to appear is still listed.
    state.shown.push_back({std::string(message), isLong, app.Time().realtime()});
    if (state.shown.size() > kKeptToasts) state.shown.erase(state.shown.begin());
    state.service->Show(message, isLong);
}

// This is the live list, not a copy; the next Show may move or drop its elements, so don't keep
// references into it.
const std::vector<MobileToast::Toast>& MobileToast::Shown()
{
    return Engine::Application::Current().Context<State>().shown;
}

std::vector<MobileToast::Toast> MobileToast::Visible(double now)
{
    std::vector<Toast> up;
    // The start counts and the end does not: a short toast asked for at 10.0 is up from 10.0 until
    // just before 12.0, a long one until just before 13.5.
    for (const auto& toast : Shown())
        if (now >= toast.shownAt && now < toast.shownAt + (toast.isLong ? kLongSeconds : kShortSeconds))
            up.push_back(toast);
    return up;
}

} // namespace Monetization::Runtime::Utilities
