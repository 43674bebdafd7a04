/*
 * Drives one MAX MREC view the way the banner unit drives its own, with its own events, position
 * and refresh state. Initialize subscribes and then creates the view, which starts the first load.
 * The loaded and loadFailed handlers update isLoading and hasMrec on the main thread, and the ads
 * manager's MREC status decides whether the result is shown. Load, show, hide and move calls reach
 * the SDK only with a non-empty id.
 */
#include "monetization/ads/max/ApplovinMRec.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/ads/GameAdHooks.h"
#include "monetization/ads/max/ApplovinShared.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"

#include <fmt/format.h>

namespace Monetization::Runtime::Ads {

using Applovin::OnMain;
using Applovin::Max;
using Logger::Message;
using Logger::Tag;
using Partners::MaxAdFormat;

void ApplovinMRec::Initialize(std::string id)
{
    // A refusal here leaves the unit without an id, so its later calls make no SDK requests.
    if (!MonetizationPreferences::CanShowMaxAds.Get()) return;
    adUnitId = std::move(id);
    if (IsAdUnitEmpty()) return;
    // The handlers must be in place before Create starts the load, or its result could be missed
    // and isLoading would stay true.
    Subscribe();
    Create();
}

void ApplovinMRec::Subscribe()
{
    auto& events = Max().Events(MaxAdFormat::MRec);
    std::weak_ptr<ApplovinMRec> self = weak_from_this();
    events.loaded.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        OnMain(self, [](ApplovinMRec& unit) {
            unit.isLoading = false;
            unit.hasMrec = true;
            Message::Log(Tag::Applovin, "MRec IS LOADED");
            // Restarts refresh after an earlier failure turned it off; on the first load it is
            // already Enabled and the call returns early.
            unit.SetMRecAutoRefreshStatus(AutoRefresh::Enabled);
            // A load can finish after the MREC stopped being wanted, so the current status is
            // asked for; if it is false, the view is hidden.
            if (AdsManager::MRecStatus()) AdsManager::ShowMRec();
            else unit.HideMRec();
        });
    });
    events.loadFailed.Subscribe([self](const std::string&, const Partners::MaxErrorInfo& error) {
        OnMain(self, [message = error.message](ApplovinMRec& unit) {
            // Cleared so that the retry is accepted: LoadMRec refuses while isLoading is true.
            unit.isLoading = false;
            unit.hasMrec = false;
            unit.SetMRecAutoRefreshStatus(AutoRefresh::Disabled);
            unit.HideMRec();
            Message::LogError(Tag::Applovin, "MRec FAILED TO LOAD : " + message);
            Utilities::DelayedActionManager::Add(
                [] {
                    // The retry asks the ads manager, not this unit, and only if an MREC is still
                    // wanted when the 3 seconds are over.
                    if (AdsManager::MRecStatus()) AdsManager::ShowMRec();
                },
                3, "Retry MAX MRec");
        });
    });
    // The placement is always "none", so the handler needs nothing from the unit and reports even
    // if the unit is gone.
    events.revenuePaid.Subscribe([](const std::string&, const Partners::MaxAdInfo& info) {
        Applovin::ReportRevenue(AdFormat::MRec, info, "none");
    });
    events.clicked.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("ad_clicked", "AddType", "MRECs");
        // Queued because the click may be reported off the main thread; the tracking call above is
        // made directly.
        Utilities::ThreadDispatcher::Enqueue([] { AdsManager::ExtendAppOpenTime(); });
    });
}

void ApplovinMRec::Create()
{
    // Takes the position from MrecPosition, not from the banner's field in the same bannerInfo.
    // Unlike the banner, no width or adaptive option is set.
    Max().CreateAdView(MaxAdFormat::MRec, *adUnitId, Applovin::ToMaxPosition(bannerInfo.MrecPosition));
    SetMRecAutoRefreshStatus(AutoRefresh::Enabled);
    Message::Log(Tag::Applovin, "MRec IS CREATED & LOADING");
    // Marks the load that creation started, so HasMRec calls made meanwhile do not request
    // another.
    isLoading = true;
}

void ApplovinMRec::SetMRecAutoRefreshStatus(AutoRefresh value)
{
    // Skips a repeated status but not the first one, as refreshStatus begins as NotSet. The status
    // is stored even if the id is empty and no SDK call follows.
    if (refreshStatus != AutoRefresh::NotSet && refreshStatus == value) return;
    refreshStatus = value;
    Message::LogWarning(Tag::Applovin, fmt::format("MRec REFRESH : {}", ToString(value)));
    if (IsAdUnitEmpty()) return;
    if (value == AutoRefresh::Enabled) Max().StartAdViewAutoRefresh(MaxAdFormat::MRec, *adUnitId);
    else Max().StopAdViewAutoRefresh(MaxAdFormat::MRec, *adUnitId);
}

// Asking also acts: without an MREC it requests one. The flag changes only in the event handlers,
// so that same call returns false.
bool ApplovinMRec::HasMRec()
{
    if (!hasMrec) LoadMRec();
    return hasMrec;
}

void ApplovinMRec::LoadMRec()
{
    // One load at a time: the flag is released by either the loaded or the loadFailed handler.
    if (isLoading) {
        Message::LogWarning(Tag::Applovin, "MRec IS ALREADY LOADING");
        return;
    }
    if (IsAdUnitEmpty()) return;
    isLoading = true;
    Message::LogWarning(Tag::Applovin, "MRec IS LOADING");
    Max().LoadAdView(MaxAdFormat::MRec, *adUnitId);
}

// Does not check hasMrec, so it neither loads nor confirms that an ad is there; HasMRec does that.
void ApplovinMRec::ShowMRec()
{
    Message::Log(Tag::Applovin, "MRec IS SHOWING");
    if (!IsAdUnitEmpty()) Max().ShowAdView(MaxAdFormat::MRec, *adUnitId);
}

void ApplovinMRec::HideMRec()
{
    Message::Log(Tag::Applovin, "MRec IS HIDDEN");
    if (!IsAdUnitEmpty()) Max().HideAdView(MaxAdFormat::MRec, *adUnitId);
}

void ApplovinMRec::DestroyMRec()
{
    Message::Log(Tag::Applovin, "MRec IS DESTROYED");
    // Only hides: hasMrec and the view stay as they are, so the same MREC can be shown again.
    HideMRec();
}

void ApplovinMRec::RepositionMRec(MRecPosition newPosition)
{
    // Kept before the id check, so a move made ahead of Initialize still decides where Create puts
    // the view.
    bannerInfo.MrecPosition = newPosition;
    if (!IsAdUnitEmpty())
        Max().UpdateAdViewPosition(MaxAdFormat::MRec, *adUnitId, Applovin::ToMaxPosition(newPosition));
}

} // namespace Monetization::Runtime::Ads
