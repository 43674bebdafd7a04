#pragma once

#include "platform/engine/Event.h"

#include <string_view>

namespace Monetization::Runtime::Sdk {

enum class AppState
{
    Background,
    Foreground,
};

constexpr std::string_view ToString(AppState state)
{
    return state == AppState::Foreground ? "Foreground" : "Background";
}

/// The ad SDK's application-state notifier: raised when the app goes to the background or
/// comes back. It passes on the installed ad SDK's reports (made on the SDK's own thread);
/// raising it directly stands in for the SDK.
class AppStateEventNotifier
{
public:
    static Engine::ThreadSafeEvent<AppState>& AppStateChanged();
};

} // namespace Monetization::Runtime::Sdk
