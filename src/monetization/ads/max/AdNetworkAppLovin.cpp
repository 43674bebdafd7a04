/*
 * Starts the MAX SDK and passes its start on to the caller and to analytics. Initialize stores the
 * caller's callback, subscribes to the SDK's start event, sets the options and only then starts
 * the SDK. The event may arrive off the main thread, so the callback is guarded by a mutex while
 * CountryFound and the analytics event are moved to the main thread.
 */
#include "monetization/ads/max/AdNetworkAppLovin.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/ads/max/ApplovinShared.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/consent/ConsentManager.h"
#include "monetization/consent/ConsentSettingsServices.h"
#include "monetization/remote/RemoteConfigManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationConstants.h"
#include "platform/engine/Platform.h"

namespace Monetization::Runtime::Ads {

using Applovin::Max;
using Logger::Message;
using Logger::Tag;

// The first argument, the app id, is ignored. The callback runs from the SDK's start event, not
// before this method returns by design of any check here.
void AdNetworkAppLovin::Initialize(std::string, std::function<void()> onInitialized)
{
    // The limit is inclusive: with the switch on, 2048 stops here and 2049 goes on. Stopping here
    // leaves the callback unstored and the SDK untouched.
    if (Remote::RemoteConfigManager::Configuration().DisableMaxOn2GBDevices &&
        Engine::Platform::Get().systemMemorySize <= 2048) {
        Message::LogWarning(Tag::Applovin, "Failed to initialize MAX because 2GB devices are disabled via remote config!");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        callback = std::move(onInitialized);
    }
    Message::Log(Tag::Applovin, "Initializing...");
    auto& sdk = Max();
    if (AdsManager::TestAds())
        if (auto id = Sdk::MonetizationConstants::GetAdvertisingID()) sdk.SetTestDeviceAdvertisingIdentifiers({*id});
    // The subscription holds only a weak pointer, so it does not keep this object alive.
    std::weak_ptr<AdNetworkAppLovin> self = weak_from_this();
    sdk.sdkInitialized.Subscribe([self](const Partners::MaxSdkConfiguration& configuration) {
        auto network = self.lock();
        if (!network) return;
        std::function<void()> done;
        {
            // The callback is copied under the lock and called after it is released. The mutex is
            // not recursive, so a callback that led back into Initialize would otherwise deadlock.
            std::lock_guard lock(network->mutex_);
            done = network->callback;
        }
        if (done) done();
        Message::Log(Tag::Applovin, "Successfully Initialized");
        // The flag and the analytics event belong to the main thread.
        Applovin::OnMain(self, [initialized = configuration.isSuccessfullyInitialized,
                                found = !configuration.countryCode.empty()](AdNetworkAppLovin& max) {
            max.CountryFound = found;
            Analytics::AnalyticsParameters status = Analytics::AnalyticsParameters::object();
            status["Initialized"] = initialized;
            status["CountryFound"] = max.CountryFound;
            Analytics::AnalyticsParameters parameters = Analytics::AnalyticsParameters::object();
            parameters["Applovin"] = std::move(status);
            Analytics::AnalyticsManager::SendEvent("Monetization", parameters);
        });
    });
    // With this off, MAX may raise events on its own threads, which is why handlers move work on
    // unit state through OnMain.
    sdk.SetInvokeEventsOnMainThread(false);
    sdk.SetVerboseLogging(Sdk::MonetizationConstants::UseLogs());
    // Consent is registered before InitializeSdk, so the service is in place when the SDK starts.
    Consent::ConsentManager::AddAndUpdateConsentService(std::make_shared<Consent::ApplovinConsentSettings>());
    sdk.InitializeSdk();
}

} // namespace Monetization::Runtime::Ads
