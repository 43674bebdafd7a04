/*
 * Manages the AdMob MREC view from creation to destruction. HasMRec starts a load when none has
 * succeeded, and the loaded report shows or hides the view according to AdsManager::MRecStatus.
 * Reports are handed to the main thread and filtered by the view serial, so a replaced view cannot
 * alter the flags of its successor. The callbacks hold weak pointers, so a shared_ptr must own the
 * unit.
 */
#include "monetization/ads/admob/AdmobMRec.h"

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

void AdmobMRec::Initialize(std::string id)
{
    // Only stores the id; the AdMob preference is read at each load instead.
    adUnitId = std::move(id);
}

bool AdmobMRec::HasMRec()
{
    // Until a load succeeds, each call asks for one and answers false; the caller learns of
    // success through the loaded handler or a later call.
    if (hasMrec) return mrecView != nullptr;
    LoadMRec();
    return false;
}

void AdmobMRec::LoadMRec()
{
    if (!MonetizationPreferences::CanShowAdmobeAds.Get() || IsAdUnitEmpty()) return;
    if (isLoading) {
        Message::LogWarning(Tag::Admob, "MRec is already loading");
        return;
    }
    // Dropping the pointer alone would not tell the SDK to release the view, so it is destroyed
    // first.
    if (mrecView) {
        mrecView->Destroy();
        mrecView = nullptr;
    }
    // A new view starts at the last stored position, so a RepositionMRec made before the load is
    // kept.
    auto view = Mobile().CreateBannerView(*adUnitId, Partners::AdmobAdSize::MediumRectangle(),
                                          Admob::ToAdmobPosition(bannerInfo.MrecPosition));
    if (!view) return;
    mrecView = view;
    std::weak_ptr<AdmobMRec> self = weak_from_this();
    // View 1 captures 1; once a reload has raised viewSerial to 2, its late loaded or failed
    // report is ignored.
    const std::uint64_t serial = ++viewSerial;
    auto current = [serial](const AdmobMRec& unit) { return unit.mrecView && unit.viewSerial == serial; };
    view->loadFailed.Subscribe([self, current](const Partners::AdmobAdError&) {
        OnMain(self, [current](AdmobMRec& unit) {
            if (!current(unit)) return;
            // Clearing both flags lets the next HasMRec start a new load.
            unit.isLoading = false;
            unit.hasMrec = false;
            Message::LogError(Tag::Admob, "MRec failed to load.");
        });
    });
    view->loaded.Subscribe([self, current] {
        OnMain(self, [current](AdmobMRec& unit) {
            if (!current(unit)) return;
            unit.isLoading = false;
            unit.hasMrec = true;
            Message::Log(Tag::Admob, "MRec ad loaded");
            // Visibility is decided on arrival, since the game may have asked to hide the MREC
            // during the load.
            if (AdsManager::MRecStatus()) AdsManager::ShowMRec();
            else unit.HideMRec();
        });
    });
    // Enqueued because AdsManager belongs to the main thread, while the click may come on another.
    view->clicked.Subscribe([] { Utilities::ThreadDispatcher::Enqueue([] { AdsManager::ExtendAppOpenTime(); }); });
    view->paid.Subscribe([self](const Partners::AdmobAdValue& value) {
        if (auto unit = self.lock()) Admob::ReportRevenue(AdFormat::MRec, *unit->adUnitId, value, "none");
    });
    // Starts only after all handlers are subscribed, so an early result finds them in place.
    view->LoadAd(Sdk::MonetizationConstants::CreateAdRequest());
    Message::Log(Tag::Admob, "MRec is loading with size (300x250)");
    isLoading = true;
}

void AdmobMRec::ShowMRec()
{
    if (mrecView) mrecView->Show();
    Message::Log(Tag::Admob, "MRec is showing");
}

void AdmobMRec::HideMRec()
{
    if (mrecView) mrecView->Hide();
    Message::Log(Tag::Admob, "MRec is hidden");
}

void AdmobMRec::DestroyMRec()
{
    if (mrecView) {
        mrecView->Destroy();
        mrecView = nullptr;
    }
    hasMrec = false;
    // Without this reset the next LoadMRec would take the dropped view's load for one still
    // running and refuse.
    isLoading = false;
    Message::Log(Tag::Admob, "MRec is destroyed");
}

void AdmobMRec::RepositionMRec(MRecPosition newPosition)
{
    bannerInfo.MrecPosition = newPosition;
    // An existing view is moved in place, without a reload.
    if (mrecView) mrecView->SetPosition(Admob::ToAdmobPosition(newPosition));
}

} // namespace Monetization::Runtime::Ads
