/*
 * Drives the SDK's per-frame work and ties its managers' shutdown to one scene object. Starting
 * registers the dispatcher and the delayed actions as tickables, subscribes to app state changes
 * and schedules a single check that may add the connectivity watcher. From then on each update
 * ticks the list in order, and the watcher joins it only when that check allows. App state changes
 * may arrive on another thread, so they reach the ads manager through the dispatcher. Destruction
 * ends the subscription before the managers are disposed.
 */
#include "monetization/sdk/MonetizationComponent.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/consent/ConsentManager.h"
#include "monetization/remote/RemoteConfigManager.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/InternetPanelManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationConfigurations.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"

namespace Monetization::Runtime::Sdk {

using Logger::Message;
using Logger::Tag;
using Utilities::DelayedActionManager;
using Utilities::ThreadDispatcher;

namespace {
constexpr float kInternetPanelDelay = 2.0f;
const char* TrueFalse(bool flag)
{
    return flag ? "True" : "False";
}
} // namespace

void MonetizationComponent::Own(std::shared_ptr<Utilities::ITickable> tickable)
{
    // The raw pointer is taken before the move below empties the shared one; the owning list then
    // keeps the object alive for as long as the tick list points to it.
    tickables.push_back(tickable.get());
    owned_.push_back(std::move(tickable));
}

void MonetizationComponent::Start()
{
    // The dispatcher is registered ahead of the delayed actions, so in each frame work handed over
    // from other threads runs before actions that have fallen due.
    tickables.push_back(&ThreadDispatcher::GetTickable());
    tickables.push_back(&DelayedActionManager::GetTickable());
    Engine::KeepAcrossScenes(gameObject());
    appStateSubscription_ = AppStateEventNotifier::AppStateChanged().Subscribe(&MonetizationComponent::OnAppStateChanged);
    // The component may be destroyed during the delay, so the action holds a reference it can test
    // instead of a bare pointer.
    Engine::Ref<MonetizationComponent> self(this);
    DelayedActionManager::Add(
        [self] {
            if (self) self->CheckInternetPanelAvailability();
        },
        kInternetPanelDelay, "Create Internet Panel");
}

// The size is read again on each step because a tick can append: the delayed panel check calls Own
// from within this loop, and the vector may then reallocate, which would break iterators.
void MonetizationComponent::Update()
{
    // By index: a tickable appended during the pass is ticked in the same pass.
    for (std::size_t i = 0; i < tickables.size(); ++i) tickables[i]->Tick();
}

void MonetizationComponent::CheckInternetPanelAvailability()
{
    const auto settings = Configurations::InternetPanelConfiguration::Load();
    // Both conditions are judged once, when the delayed action runs. A remote value that changes
    // later neither starts nor removes the watcher.
    if (settings.Visibility != Configurations::PanelVisibility::UpdateLoop) return;
    if (!Remote::RemoteConfigManager::Configuration().ShowInternetPopup) return;
    Own(std::make_shared<Internet::InternetPanelManager>());
}

void MonetizationComponent::OnApplicationPause(bool paused)
{
    Message::Log(Tag::AppCycle, fmt::format("OnApplicationPause : {}", TrueFalse(paused)));
}

void MonetizationComponent::OnApplicationFocus(bool hasFocus)
{
    Message::Log(Tag::AppCycle, fmt::format("OnApplicationFocus : {}", TrueFalse(hasFocus)));
}

void MonetizationComponent::OnAppStateChanged(AppState state)
{
    // May run on the ad SDK's thread: only log and hand over.
    Message::Log(Tag::Admob, fmt::format("AppStateChanged: {}", ToString(state)));
    // Only a return to the foreground asks for an ad; other states are just logged.
    if (state == AppState::Foreground) ThreadDispatcher::Enqueue([] { Ads::AdsManager::ShowAppOpen(); });
}

void MonetizationComponent::OnDestroy()
{
    // First stop the notifier, so that no callback finds the managers half disposed.
    if (appStateSubscription_ != 0) AppStateEventNotifier::AppStateChanged().Unsubscribe(appStateSubscription_);
    // Zero means no subscription, which is also the state when the component goes before it has
    // started.
    appStateSubscription_ = 0;
    Ads::AdsManager::Dispose();
    Consent::ConsentManager::Dispose();
    Analytics::AnalyticsManager::Dispose();
    Remote::RemoteConfigManager::Dispose();
}

} // namespace Monetization::Runtime::Sdk
