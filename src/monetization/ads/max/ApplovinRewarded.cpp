/*
 * Runs MAX rewarded videos and pays the caller's reward. ShowRewarded arms onRewardComplete, the
 * receivedReward event runs it, the hidden event closes it and loads the next video, and a failed
 * display drops it. Close and reward are separate events, so the payment does not depend on which
 * comes first. Failed loads are retried through requestAdOnFail, which HasRewarded sets when it
 * finds a ready ad. Handlers touch unit state on the main thread through OnMain.
 */
#include "monetization/ads/max/ApplovinRewarded.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/ads/GameAdHooks.h"
#include "monetization/ads/max/ApplovinShared.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"

namespace Monetization::Runtime::Ads {

using Applovin::OnMain;
using Applovin::Max;
using Logger::Message;
using Logger::Tag;
using Partners::MaxAdFormat;

void ApplovinRewarded::Initialize(std::string id)
{
    // If MAX ads are not allowed, no id is stored, and HasRewarded answers false from then on.
    if (!MonetizationPreferences::CanShowMaxAds.Get()) return;
    adUnitId = std::move(id);
    if (IsAdUnitEmpty()) return;
    // Comes before the first load, so that a quick failure still reaches the loadFailed handler.
    Subscribe();
    LoadRewarded();
}

void ApplovinRewarded::Subscribe()
{
    auto& events = Max().Events(MaxAdFormat::Rewarded);
    std::weak_ptr<ApplovinRewarded> self = weak_from_this();
    events.hidden.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        OnMain(self, [](ApplovinRewarded& unit) {
            if (!unit.onRewardComplete.IsOpen()) return; // a repeated report of the same close
            // The reward may still be reported after the close; it stays payable once.
            unit.onRewardComplete.Close();
            // A video outlasts the grace period set at its show: no app-open ad right after it.
            AdsManager::ExtendAppOpenTime();
            unit.LoadRewarded();
        });
    });
    events.loadFailed.Subscribe([self](const std::string&, const Partners::MaxErrorInfo&) {
        OnMain(self, [](ApplovinRewarded& unit) {
            // The flag allows one retry and is used up at once. If that retry fails as well,
            // loading stops until something calls LoadRewarded again, such as HasRewarded with
            // doRequest.
            if (!unit.requestAdOnFail) return;
            unit.requestAdOnFail = false;
            // Held weakly through the 2 second wait, so the retry is skipped if the unit is
            // destroyed in the meantime.
            std::weak_ptr<ApplovinRewarded> again = unit.weak_from_this();
            Utilities::DelayedActionManager::Add(
                [again] {
                    if (auto retry = again.lock()) retry->LoadRewarded();
                },
                2);
        });
    });
    events.revenuePaid.Subscribe([self](const std::string&, const Partners::MaxAdInfo& info) {
        // Uses the placement of the latest accepted show and runs on the event's thread. Without
        // the unit there is no placement to read, and the revenue is not reported.
        if (auto unit = self.lock()) Applovin::ReportRevenue(AdFormat::Rewarded, info, unit->placementName.Get());
    });
    events.receivedReward.Subscribe(
        [self](const std::string&, const Partners::MaxReward&, const Partners::MaxAdInfo&) {
            // This is the one place that pays. The amount and label in MaxReward are ignored; what
            // the player gets is up to the caller's callback.
            OnMain(self, [](ApplovinRewarded& unit) { unit.onRewardComplete.RunOnce(); });
        });
    events.displayFailed.Subscribe(
        [self](const std::string&, const Partners::MaxErrorInfo& error, const Partners::MaxAdInfo&) {
            OnMain(self, [message = error.message](ApplovinRewarded& unit) {
                Message::LogError(Tag::Applovin, "Rewarded failed to display : " + message);
                // Dropping the action means a video that never appeared pays nothing, and the next
                // ShowRewarded is not refused as already showing.
                unit.onRewardComplete.Drop();
                // Loads only if no ad is ready, as the failure may not have used up the loaded
                // one.
                if (!unit.IsAdUnitEmpty() && !Max().IsAdReady(MaxAdFormat::Rewarded, *unit.adUnitId))
                    unit.LoadRewarded();
            });
        });
    events.clicked.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("ad_clicked", "AddType", "Rewarded");
    });
    events.displayed.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("ad_view", "AddType", "Rewarded");
    });
    // Counts each loaded video as an opportunity; it changes no unit state, so a load does not
    // renew the retry.
    events.loaded.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("rewarded_ad_opportunity", "AddType", "Rewarded");
    });
}

bool ApplovinRewarded::HasRewarded(bool doRequest)
{
    if (IsAdUnitEmpty()) return false;
    if (Max().IsAdReady(MaxAdFormat::Rewarded, *adUnitId)) {
        // A ready ad renews the single retry for a later failed load.
        requestAdOnFail = true;
        return true;
    }
    // The answer stays false even if a load is started, as the video is not ready yet; callers ask
    // again later.
    if (doRequest) LoadRewarded();
    return false;
}

// Readiness is not checked here. With an empty id, or while another show is open, the callback is
// discarded and never runs.
void ApplovinRewarded::ShowRewarded(std::string placement, std::function<void()> onRewardedCallback)
{
    if (IsAdUnitEmpty()) return;
    if (onRewardComplete.IsOpen()) {
        // The video on screen keeps its own reward; a second show would fail anyway.
        Message::LogWarning(Tag::Applovin, "Rewarded is already showing");
        return;
    }
    placementName.Set(placement);
    // Armed before ShowAd so that a reward or failure reported during the show finds this
    // callback.
    onRewardComplete.Arm(std::move(onRewardedCallback));
    Max().ShowAd(MaxAdFormat::Rewarded, *adUnitId, placement, {});
}

void ApplovinRewarded::LoadRewarded()
{
    if (IsAdUnitEmpty()) return;
    Max().LoadAd(MaxAdFormat::Rewarded, *adUnitId);
}

} // namespace Monetization::Runtime::Ads
