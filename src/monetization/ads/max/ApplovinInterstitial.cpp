/*
 * Runs MAX interstitials and the caller's close action. Initialize subscribes and loads;
 * ShowInterstitial arms onAdClosed, and the hidden event closes it, loads the next ad and runs the
 * action. A failed display drops the action instead, and a failed load schedules another load with
 * a growing delay. Unit state changed by events is handled on the main thread through OnMain.
 */
#include "monetization/ads/max/ApplovinInterstitial.h"

#include "monetization/ads/GameAdHooks.h"
#include "monetization/ads/max/ApplovinShared.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"

#include <algorithm>
#include <fmt/format.h>

namespace Monetization::Runtime::Ads {

using Applovin::OnMain;
using Applovin::Max;
using Logger::Message;
using Logger::Tag;
using Partners::MaxAdFormat;

void ApplovinInterstitial::Initialize(std::string id)
{
    // With MAX ads disallowed, no id is stored and nothing is subscribed, so shows and loads
    // return early.
    if (!MonetizationPreferences::CanShowMaxAds.Get()) return;
    adUnitId = std::move(id);
    if (IsAdUnitEmpty()) return;
    Subscribe();
    LoadInterstitial();
}

void ApplovinInterstitial::Subscribe()
{
    auto& events = Max().Events(MaxAdFormat::Interstitial);
    std::weak_ptr<ApplovinInterstitial> self = weak_from_this();
    events.loaded.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        // A success starts the delays over: after five failures and one success, the next failure
        // waits 2 seconds again, not 64.
        OnMain(self, [](ApplovinInterstitial& unit) { unit.retryAttempt = 0; });
    });
    events.loadFailed.Subscribe([self](const std::string&, const Partners::MaxErrorInfo&) {
        OnMain(self, [](ApplovinInterstitial& unit) {
            ++unit.retryAttempt;
            // The cap keeps the shift small. Failure 1 gives 1 << 1 = 2 seconds, failure 6 gives
            // 64, and failure 7 and later stay at 64.
            const int exponent = std::min(6, unit.retryAttempt);
            // The delayed action keeps a weak pointer, so a pending retry does not hold the unit,
            // and does nothing if it is gone.
            std::weak_ptr<ApplovinInterstitial> again = unit.weak_from_this();
            Utilities::DelayedActionManager::Add(
                [again] {
                    if (auto retry = again.lock()) retry->LoadInterstitial();
                },
                static_cast<float>(1 << exponent));
        });
    });
    events.hidden.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        OnMain(self, [](ApplovinInterstitial& unit) {
            // A second hidden report of the same show closes nothing.
            if (!unit.onAdClosed.IsOpen()) return;
            // Closing comes before the action runs, so an action that shows another interstitial
            // is not refused as already showing. The next load is also requested before control
            // passes to the caller's code.
            unit.onAdClosed.Close();
            unit.LoadInterstitial();
            unit.onAdClosed.RunOnce();
        });
    });
    events.displayFailed.Subscribe(
        [self](const std::string&, const Partners::MaxErrorInfo& error, const Partners::MaxAdInfo&) {
            OnMain(self, [message = error.message](ApplovinInterstitial& unit) {
                Message::LogError(Tag::Applovin, "Interstitial failed to display : " + message);
                // The close action of a show that never appeared does not run.
                unit.onAdClosed.Drop();
                // A failed display may leave a ready ad behind, so a new one is requested only if
                // none is ready.
                if (!unit.IsAdUnitEmpty() && !Max().IsAdReady(MaxAdFormat::Interstitial, *unit.adUnitId))
                    unit.LoadInterstitial();
            });
        });
    events.displayed.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("ad_view", "AddType", "Interstitial");
    });
    events.clicked.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("ad_clicked", "AddType", "Interstitial");
    });
    events.revenuePaid.Subscribe([self](const std::string&, const Partners::MaxAdInfo& info) {
        // Runs on the event's own thread, so it locks the weak pointer itself; the placement is
        // that of the latest accepted show.
        if (auto unit = self.lock()) Applovin::ReportRevenue(AdFormat::Interstitial, info, unit->placementName.Get());
    });
}

// When the hook refuses interstitials, this returns false without loading, even with doRequest
// set. A load started below does not alter the result of this call.
bool ApplovinInterstitial::HasInterstitial(bool doRequest)
{
    if (!GameAdHooks::CanShowMaxInter() || IsAdUnitEmpty()) return false;
    const bool ready = Max().IsAdReady(MaxAdFormat::Interstitial, *adUnitId);
    if (!ready && doRequest) LoadInterstitial();
    return ready;
}

// An empty id or a show already open returns without running onClosed, so callers cannot count on
// the action for each call.
void ApplovinInterstitial::ShowInterstitial(std::string placement, std::function<void()> onClosed)
{
    if (IsAdUnitEmpty()) return;
    if (onAdClosed.IsOpen()) {
        Message::LogWarning(Tag::Applovin, "Interstitial is already showing");
        return;
    }
    // Placement and action are set before ShowAd, so events raised by the show find them in place.
    placementName.Set(placement);
    onAdClosed.Arm(std::move(onClosed));
    Max().ShowAd(MaxAdFormat::Interstitial, *adUnitId, placement, {});
}

void ApplovinInterstitial::LoadInterstitial()
{
    if (IsAdUnitEmpty()) return;
    Max().LoadAd(MaxAdFormat::Interstitial, *adUnitId);
}

} // namespace Monetization::Runtime::Ads
