/*
 * Runs the cycle of one AdMob app-open ad: load, hold, show, drop, load again. SDK reports are
 * moved to the main thread through OnMain, where the ad pointer and the flags change, and each
 * open, close or failure is matched to the held ad by its serial. Showing hides the banners
 * through AdsManager, and both ways an ad can end restore them. The unit must be owned by a
 * shared_ptr, since its callbacks hold weak pointers to it.
 */
#include "monetization/ads/admob/AdmobAppOpen.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/ads/admob/AdmobShared.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationConstants.h"
#include "monetization/sdk/MonetizationPreferences.h"

namespace Monetization::Runtime::Ads {

using Admob::Mobile;
using Admob::OnMain;
using Logger::Message;
using Logger::Tag;

void AdmobAppOpen::Initialize(std::string id)
{
    // With either preference off the id is not stored, so the empty-id checks keep HasAppOpen and
    // LoadAppOpen idle.
    if (!MonetizationPreferences::CanShowAdmobeAds.Get() || !MonetizationPreferences::CanShowAdmobeAppopen.Get())
        return;
    adUnitId = std::move(id);
    if (!IsAdUnitEmpty()) LoadAppOpen();
}

bool AdmobAppOpen::HasAppOpen(bool doRequest)
{
    // An ad already on screen or still loading counts as not available, and no second request is
    // made for it.
    if (IsAdUnitEmpty() || isAppOpenVisible || isLoadingAd) return false;
    // A held ad can stop being showable, so the SDK is asked each time; with doRequest set,
    // LoadAppOpen then replaces it.
    const bool ready = appOpenAd && appOpenAd->CanShowAd();
    if (!ready && doRequest) LoadAppOpen();
    return ready;
}

void AdmobAppOpen::ShowAppOpen(std::string placement)
{
    Message::Log(Tag::Admob, "Appopen Showed: " + placement);
    placementName.Set(std::move(placement));
    if (!appOpenAd) return;
    // Comes after the null check: without an ad there would be no close or failure report to bring
    // the banners back.
    AdsManager::HideAllBanners();
    appOpenAd->Show();
}

void AdmobAppOpen::LoadAppOpen()
{
    if (IsAdUnitEmpty() || isAppOpenVisible || isLoadingAd) return;
    isLoadingAd = true;
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd = nullptr;
    }
    std::weak_ptr<AdmobAppOpen> self = weak_from_this();
    Mobile().LoadAppOpen(*adUnitId, Sdk::MonetizationConstants::CreateAdRequest(),
                         [self](std::shared_ptr<Partners::IAdmobFullScreenAd> ad,
                                std::optional<Partners::AdmobAdError> error) {
                             OnMain(self, [ad = std::move(ad), failed = error.has_value()](
                                              AdmobAppOpen& unit) mutable {
                                 // Cleared before the outcome is looked at, so that a load which
                                 // failed or brought no ad does not block later ones.
                                 unit.isLoadingAd = false;
                                 if (failed) {
                                     if (ad) ad->Destroy();
                                     unit.Destroy();
                                     return;
                                 }
                                 if (!ad) return;
                                 unit.Hold(std::move(ad));
                                 if (!unit.showAppOpenOnLoad) return;
                                 // Disarmed before the show, so the ads loaded after this one wait
                                 // to be asked for.
                                 AdsManager::ShowAppOpenOnLoad(false);
                                 AdsManager::ExtendAppOpenTime();
                                 unit.ShowAppOpen("on_first_load");
                             });
                         });
}

void AdmobAppOpen::Hold(std::shared_ptr<Partners::IAdmobFullScreenAd> ad)
{
    appOpenAd = ad;
    std::weak_ptr<AdmobAppOpen> self = weak_from_this();
    // Each held ad gets the next number. If ad 1 is dropped and ad 2 is held, a late report of ad
    // 1 compares 1 with 2 and is ignored; between the two, the null pointer rejects it.
    const std::uint64_t held = ++heldSerial;
    auto current = [held](const AdmobAppOpen& unit) { return unit.appOpenAd && unit.heldSerial == held; };
    ad->opened.Subscribe([self, current] {
        OnMain(self, [current](AdmobAppOpen& unit) {
            if (current(unit)) unit.isAppOpenVisible = true;
        });
    });
    ad->closed.Subscribe([self, current] {
        OnMain(self, [current](AdmobAppOpen& unit) {
            if (!current(unit)) return; // a repeated close of an ad already dropped
            Message::Log(Tag::Admob, "Appopen Closed");
            AdsManager::ResumeAllBanners();
            // Must precede the load: LoadAppOpen returns at once while isAppOpenVisible is still
            // set.
            unit.Destroy();
            unit.LoadAppOpen();
        });
    });
    ad->failedToShow.Subscribe([self, current](const Partners::AdmobAdError& error) {
        OnMain(self, [current, message = error.message](AdmobAppOpen& unit) {
            if (!current(unit)) return;
            Message::LogError(Tag::Admob, "Appopen failed to show : " + message);
            // No load starts here, unlike after a close; the next HasAppOpen with doRequest makes
            // one.
            unit.Destroy();
            // The banners were hidden for this ad: bring them back, or they stay hidden for good.
            AdsManager::ResumeAllBanners();
        });
    });
    // Revenue is reported straight from the event's thread, without OnMain, and is skipped once
    // the unit is gone.
    ad->paid.Subscribe([self](const Partners::AdmobAdValue& value) {
        if (auto unit = self.lock())
            Admob::ReportRevenue(AdFormat::AppOpen, *unit->adUnitId, value, unit->placementName.Get());
    });
}

void AdmobAppOpen::Destroy()
{
    isAppOpenVisible = false;
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd = nullptr;
    }
}

} // namespace Monetization::Runtime::Ads
