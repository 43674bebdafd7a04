/*
 * Runs MAX app-open ads from load to close. Initialize checks the preferences, stores the id,
 * subscribes to the events and asks for the first ad; each close or failed display then asks for
 * the next. ShowAppOpen hides the banners, and the hidden and displayFailed handlers bring them
 * back. The handlers change unit state on the main thread through OnMain, and isAppOpenVisible
 * blocks loads and ready checks while an ad is up.
 */
#include "monetization/ads/max/ApplovinAppopen.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/ads/GameAdHooks.h"
#include "monetization/ads/max/ApplovinShared.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"

namespace Monetization::Runtime::Ads {

using Applovin::OnMain;
using Applovin::Max;
using Logger::Message;
using Logger::Tag;
using Partners::MaxAdFormat;

void ApplovinAppopen::Initialize(std::string id)
{
    // Both preferences must allow the ad. If either refuses, no id is stored and no event is
    // subscribed.
    if (!MonetizationPreferences::CanShowMaxAds.Get() || !MonetizationPreferences::CanShowMaxAppopen.Get()) return;
    adUnitId = std::move(id);
    if (IsAdUnitEmpty()) return;
    // Subscribing comes before the first load so that its loaded event cannot be missed.
    Subscribe();
    LoadAppOpen();
}

void ApplovinAppopen::Subscribe()
{
    auto& events = Max().Events(MaxAdFormat::AppOpen);
    std::weak_ptr<ApplovinAppopen> self = weak_from_this();
    events.loaded.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        OnMain(self, [](ApplovinAppopen& unit) {
            // Most loads only fill the cache; an ad is shown from here just when the unit was
            // asked to show on load.
            if (!unit.showAppOpenOnLoad) return;
            AdsManager::ShowAppOpenOnLoad(false);
            AdsManager::ExtendAppOpenTime();
            unit.ShowAppOpen("on_first_load");
        });
    });
    events.hidden.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        OnMain(self, [](ApplovinAppopen& unit) {
            Message::Log(Tag::Applovin, "Appopen Closed");
            AdsManager::ResumeAllBanners();
            // The flag must be cleared before LoadAppOpen, which returns at once while an ad
            // counts as visible; in the other order no new ad would be requested.
            unit.isAppOpenVisible = false;
            unit.LoadAppOpen();
        });
    });
    events.displayFailed.Subscribe(
        [self](const std::string&, const Partners::MaxErrorInfo& error, const Partners::MaxAdInfo&) {
            OnMain(self, [message = error.message](ApplovinAppopen& unit) {
                // The banners were hidden for this ad: bring them back, or they stay hidden for good.
                Message::LogError(Tag::Applovin, "Appopen failed to display : " + message);
                unit.isAppOpenVisible = false;
                AdsManager::ResumeAllBanners();
                unit.LoadAppOpen();
            });
        });
    events.displayed.Subscribe([self](const std::string&, const Partners::MaxAdInfo&) {
        // The flag follows MAX's displayed event, not the call to ShowAppOpen, so it stays false
        // between the two.
        OnMain(self, [](ApplovinAppopen& unit) { unit.isAppOpenVisible = true; });
        GameAdHooks::TrackMaxEvent("ad_view", "AddType", "AppOpen");
    });
    events.revenuePaid.Subscribe([self](const std::string&, const Partners::MaxAdInfo& info) {
        // Reported directly from the event, without OnMain. The placement is the one stored by the
        // latest ShowAppOpen; if the unit is gone, nothing is reported.
        if (auto unit = self.lock()) Applovin::ReportRevenue(AdFormat::AppOpen, info, unit->placementName.Get());
    });
    events.clicked.Subscribe([](const std::string&, const Partners::MaxAdInfo&) {
        GameAdHooks::TrackMaxEvent("ad_clicked", "AddType", "AppOpen");
    });
}

// While an ad is visible the answer is false and doRequest is ignored. A load started here does
// not change the answer, which was taken before it.
bool ApplovinAppopen::HasAppOpen(bool doRequest)
{
    if (IsAdUnitEmpty() || isAppOpenVisible) return false;
    const bool ready = Max().IsAdReady(MaxAdFormat::AppOpen, *adUnitId);
    if (!ready && doRequest) LoadAppOpen();
    return ready;
}

// Readiness is not checked here, so callers ask HasAppOpen first. An ad that cannot appear relies
// on displayFailed to restore the banners.
void ApplovinAppopen::ShowAppOpen(std::string placement)
{
    if (IsAdUnitEmpty()) return;
    placementName.Set(placement);
    AdsManager::HideAllBanners();
    Max().ShowAd(MaxAdFormat::AppOpen, *adUnitId, placement, {});
    Message::Log(Tag::Applovin, "Appopen Showed: " + placement);
}

void ApplovinAppopen::LoadAppOpen()
{
    if (IsAdUnitEmpty() || isAppOpenVisible) return;
    Max().LoadAd(MaxAdFormat::AppOpen, *adUnitId);
}

} // namespace Monetization::Runtime::Ads
