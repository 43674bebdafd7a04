/*
 * Configures the Google Mobile Ads SDK, starts it and passes its ready report on to the caller's
 * callback. The callback is stored in this object, which the SDK reaches through a weak pointer: a
 * shared_ptr must own the object until the report comes, or the callback does not run.
 */
#include "monetization/ads/admob/AdNetworkAdmob.h"

#include "monetization/ads/admob/AdmobShared.h"
#include "monetization/sdk/Message.h"

namespace Monetization::Runtime::Ads {

using Admob::Mobile;
using Logger::Message;
using Logger::Tag;

void AdNetworkAdmob::Initialize(std::string, std::function<void()> onInitialized)
{
    {
        std::lock_guard lock(mutex_);
        callback = std::move(onInitialized);
    }
    auto& mobile = Mobile();
    Partners::AdmobRequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = false;
    configuration.tagForUnderAgeOfConsent = false;
    mobile.SetRequestConfiguration(configuration);
    mobile.SetIOSAppPauseOnBackground(true);
    // Ad events may then arrive off the main thread, so the ad units must hand over whatever
    // touches their state.
    mobile.SetRaiseAdEventsOnMainThread(false);
    std::weak_ptr<AdNetworkAdmob> self = weak_from_this();
    mobile.Initialize([self](const Partners::AdmobInitializationStatus&) {
        Message::Log(Tag::Admob, "Successfully initialized");
        auto network = self.lock();
        if (!network) return;
        std::function<void()> done;
        {
            std::lock_guard lock(network->mutex_);
            // Copied under the lock but called outside it, so a callback that starts Initialize
            // again cannot deadlock on this mutex.
            done = network->callback;
        }
        if (done) done();
    });
    Message::Log(Tag::Admob, "Initializing...");
}

} // namespace Monetization::Runtime::Ads
