/*
 * Drives one MAX banner view. Initialize subscribes to the events and creates the view, which also
 * begins the first load; after that the loaded and loadFailed events move isLoading and hasBanner
 * on the main thread. Whether a loaded banner is shown is decided by the ads manager's banner
 * status, not by the unit. A failed load stops auto-refresh and hides the view, and a later
 * ShowBanner request through the ads manager starts the next try.
 */
#include "monetization/ads/max/ApplovinBanner.h"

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

void ApplovinBanner::Initialize(std::string id)
{
    // When MAX ads are not allowed, no id is stored, so the later SDK calls are skipped by their
    // empty-id checks.
    if (!MonetizationPreferences::CanShowMaxAds.Get()) return;
    adUnitId = std::move(id);
    if (IsAdUnitEmpty()) return;
    Subscribe();
    Create();
}

void ApplovinBanner::Subscribe()
{
    auto& events = Max().Events(MaxAdFormat::Banner);
    std::weak_ptr<ApplovinBanner> self = weak_from_this();
    events.loaded.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        OnMain(self, [](ApplovinBanner& unit) {
            unit.isLoading = false;
            unit.hasBanner = true;
            Message::Log(Tag::Applovin, "BANNER IS LOADED");
            // After Create this changes nothing, as refresh is already Enabled; after a failed
            // load it is Disabled, and this call starts it again.
            unit.SetBannerAutoRefreshStatus(AutoRefresh::Enabled);
            // Showing goes through the ads manager rather than this unit's own ShowBanner. If no
            // banner is wanted, the fresh view is hidden explicitly.
            if (AdsManager::BannerStatus()) AdsManager::ShowBanner();
            else unit.HideBanner();
        });
    });
    events.loadFailed.Subscribe([self](const std::string&, const Partners::MaxErrorInfo& error) {
        OnMain(self, [message = error.message](ApplovinBanner& unit) {
            unit.isLoading = false;
            unit.hasBanner = false;
            unit._isBannerActive = false;
            // Recording Disabled here matters for the next success: without it the Enabled call in
            // the loaded handler would be dropped as a repeat.
            unit.SetBannerAutoRefreshStatus(AutoRefresh::Disabled);
            unit.HideBanner();
            Message::LogError(Tag::Applovin, "BANNER FAILED TO LOAD : " + message);
            Utilities::DelayedActionManager::Add(
                [] {
                    // The status is read again when the delay ends, so a banner that stopped being
                    // wanted in those 3 seconds is not requested.
                    if (AdsManager::BannerStatus()) AdsManager::ShowBanner();
                },
                3, "Retry MAX banner");
        });
    });
    // Banner revenue carries the fixed placement "adaptive" whatever the size, since a banner has
    // no placement of its own. It needs no unit state and so captures none.
    events.revenuePaid.Subscribe([](const std::string&, const Partners::MaxAdInfo& info) {
        Applovin::ReportRevenue(AdFormat::Banner, info, "adaptive");
    });
    events.clicked.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("ad_clicked", "AddType", "Banner");
        // The tracking call runs on the event's thread; only the ads manager call is queued for
        // the dispatcher.
        Utilities::ThreadDispatcher::Enqueue([] { AdsManager::ExtendAppOpenTime(); });
    });
}

// Needs a non-empty id, which Initialize has checked. The position is read from bannerInfo, so one
// set beforehand is used.
void ApplovinBanner::Create()
{
    auto& sdk = Max();
    sdk.CreateAdView(MaxAdFormat::Banner, *adUnitId, Applovin::ToMaxPosition(bannerInfo.BannerPosition));
    // The simple size gets a fixed width of 320; other sizes are created as adaptive banners.
    if (bannerInfo.bannerSize == BannerSize::Simple_320x50) sdk.SetBannerWidth(*adUnitId, 320);
    else sdk.SetAdViewExtraParameter(MaxAdFormat::Banner, *adUnitId, "adaptive_banner", "true");
    SetBannerAutoRefreshStatus(AutoRefresh::Enabled);
    Message::Log(Tag::Applovin, fmt::format("BANNER IS CREATED & LOADING, SIZE : {}, Position : {}",
                                            ToString(bannerInfo.bannerSize), ToString(bannerInfo.BannerPosition)));
    // Creating the view starts a load by itself, so the flag is set here to make LoadBanner refuse
    // a second one until an event clears it.
    isLoading = true;
}

void ApplovinBanner::SetBannerAutoRefreshStatus(AutoRefresh value)
{
    // Repeats are dropped, but a status of NotSet lets the first call through. Enabled, Enabled,
    // Disabled leads to one start and one stop.
    if (refreshStatus != AutoRefresh::NotSet && refreshStatus == value) return;
    refreshStatus = value;
    Message::LogWarning(Tag::Applovin, fmt::format("BANNER REFRESH : {}", ToString(value)));
    if (IsAdUnitEmpty()) return;
    if (value == AutoRefresh::Enabled) Max().StartAdViewAutoRefresh(MaxAdFormat::Banner, *adUnitId);
    else Max().StopAdViewAutoRefresh(MaxAdFormat::Banner, *adUnitId);
}

// A call that starts a load still returns false: hasBanner turns true only in the loaded handler,
// so callers ask again later.
bool ApplovinBanner::HasBanner()
{
    if (!hasBanner) LoadBanner();
    return hasBanner;
}

void ApplovinBanner::LoadBanner()
{
    if (isLoading) {
        Message::LogWarning(Tag::Applovin, "BANNER IS ALREADY LOADING");
        return;
    }
    if (IsAdUnitEmpty()) return;
    // Set only after the empty-id check; otherwise a unit without an id would count as loading for
    // good, with no event to clear it.
    isLoading = true;
    Message::LogWarning(Tag::Applovin, "BANNER IS LOADING");
    Max().LoadAdView(MaxAdFormat::Banner, *adUnitId);
}

void ApplovinBanner::ShowBanner()
{
    Message::Log(Tag::Applovin, "BANNER IS SHOWING");
    _isBannerActive = true;
    if (!IsAdUnitEmpty()) Max().ShowAdView(MaxAdFormat::Banner, *adUnitId);
}

void ApplovinBanner::HideBanner()
{
    Message::Log(Tag::Applovin, "BANNER IS HIDDEN");
    _isBannerActive = false;
    if (!IsAdUnitEmpty()) Max().HideAdView(MaxAdFormat::Banner, *adUnitId);
}

void ApplovinBanner::DestroyBanner()
{
    Message::Log(Tag::Applovin, "BANNER IS DESTROYED");
    // The view is kept in the SDK, so a later ShowBanner can bring it back without Create.
    HideBanner();
}

void ApplovinBanner::RepositionBanner(BannerPosition newPosition)
{
    // Stored even when there is no id yet, so that Create places the view there.
    bannerInfo.BannerPosition = newPosition;
    if (!IsAdUnitEmpty())
        Max().UpdateAdViewPosition(MaxAdFormat::Banner, *adUnitId, Applovin::ToMaxPosition(newPosition));
}

} // namespace Monetization::Runtime::Ads
