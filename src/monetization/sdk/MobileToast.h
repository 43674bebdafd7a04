#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Monetization::Runtime::Utilities {

/// Short and long system toasts. Each toast asked for is also kept, for tests and the
/// debug overlay. Main thread.
class MobileToast
{
public:
    struct Toast
    {
        std::string message;
        bool isLong = false;
    };

    static void Show(std::string_view message, bool isLong);
    static void ShowShort(std::string_view message) { Show(message, false); }
    static void ShowLong(std::string_view message) { Show(message, true); }

    /// Every toast asked for in this process, oldest first.
    static const std::vector<Toast>& Shown();

private:
    struct State
    {
        std::vector<Toast> shown;
    };
};

} // namespace Monetization::Runtime::Utilities
