#include "monetization/sdk/AppStateEventNotifier.h"

#include "platform/engine/Application.h"
#include "platform/partners/GoogleMobileAds.h"

#include <memory>

namespace Monetization::Runtime::Sdk {

namespace {
/// The notifier passes on what the installed ad SDK reports, from the SDK's thread.
struct Notifier
{
    Engine::ThreadSafeEvent<AppState> changed;
    std::weak_ptr<Partners::IGoogleMobileAds> sdk;
    Engine::SubscriptionId subscription = 0;

    Notifier()
    {
        auto installed = Engine::Application::Current().Context<Partners::Slot<Partners::IGoogleMobileAds>>().impl;
        if (!installed) return;
        sdk = installed;
        subscription = installed->appStateChanged.Subscribe([this](Partners::AdmobAppState state) {
            changed.Raise(state == Partners::AdmobAppState::Foreground ? AppState::Foreground : AppState::Background);
        });
    }
    ~Notifier()
    {
        // Waits for a report under way on the SDK's thread, so none reaches a dead notifier.
        if (auto installed = sdk.lock(); installed && subscription != 0)
            installed->appStateChanged.Unsubscribe(subscription);
    }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
};
} // namespace

Engine::ThreadSafeEvent<AppState>& AppStateEventNotifier::AppStateChanged()
{
    return Engine::Application::Current().Context<Notifier>().changed;
}

} // namespace Monetization::Runtime::Sdk
