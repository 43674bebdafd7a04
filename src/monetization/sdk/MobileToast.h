#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Monetization::Runtime::Utilities {

/// Where a toast is shown.
class IToastService
{
public:
    virtual ~IToastService() = default;
    virtual void Show(std::string_view message, bool isLong) = 0;
};

/// The system toast: made and shown on the Android UI thread (the activity's
/// runOnUiThread). Nothing it meets on the way, on either thread, reaches the caller: a
/// failure is logged.
class AndroidToastService : public IToastService
{
public:
    void Show(std::string_view message, bool isLong) override;
};

struct ToastServiceFactory
{
    static std::unique_ptr<IToastService> Create() { return std::make_unique<AndroidToastService>(); }
};

/// Short and long system toasts. Each toast asked for is also kept, for tests and the
/// window, which draws the recent ones. Main thread.
class MobileToast
{
public:
    struct Toast
    {
        std::string message;
        bool isLong = false;
        /// Real time when it was asked for.
        double shownAt = 0;
    };
    /// How long Android keeps a short and a long toast up, in seconds.
    static constexpr double kShortSeconds = 2.0;
    static constexpr double kLongSeconds = 3.5;

    static void Show(std::string_view message, bool isLong);
    static void ShowShort(std::string_view message) { Show(message, false); }
    static void ShowLong(std::string_view message) { Show(message, true); }

    /// Every toast asked for in this process, oldest first.
    static const std::vector<Toast>& Shown();
    /// The toasts still up at real time `now`, oldest first.
    static std::vector<Toast> Visible(double now);

private:
    struct State
    {
        std::unique_ptr<IToastService> service = ToastServiceFactory::Create();
        std::vector<Toast> shown;
    };
};

} // namespace Monetization::Runtime::Utilities
