/*
 * Creates, loads, shows and drops the AdMob banner view. Nothing loads at Initialize: the first
 * HasBanner call starts the load and answers false, and the loaded report then shows or hides the
 * view as the game currently wishes. View reports reach the unit on the main thread and count only
 * if they carry the serial of the current view. The unit must be owned by a shared_ptr for its
 * weak callbacks to work.
 */
#include "monetization/ads/admob/AdmobBanner.h"

#include "monetization/ads/AdsManager.h"
#include "monetization/ads/admob/AdmobShared.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationConstants.h"
#include "monetization/sdk/MonetizationPreferences.h"

#include <fmt/format.h>

namespace Monetization::Runtime::Ads {

using Admob::Mobile;
using Admob::OnMain;
using Logger::Message;
using Logger::Tag;

void AdmobBanner::Initialize(std::string id)
{
    // The id is stored whatever the preference says; LoadBanner checks the preference at each
    // load, so a change takes effect without a new Initialize.
    adUnitId = std::move(id);
}

bool AdmobBanner::HasBanner()
{
    // Asking has a side effect: while no banner has loaded, each call requests one, and LoadBanner
    // turns down the request if a load is under way.
    if (hasBanner) return bannerView != nullptr;
    LoadBanner();
    return false;
}

void AdmobBanner::LoadBanner()
{
    if (!MonetizationPreferences::CanShowAdmobeAds.Get() || IsAdUnitEmpty()) return;
    if (isLoading) {
        Message::LogWarning(Tag::Admob, "Banner is already loading");
        return;
    }
    auto& mobile = Mobile();
    // The fixed size is used only for Simple_320x50; any other setting gets an adaptive banner
    // computed from the screen width.
    const Partners::AdmobAdSize size = bannerInfo.bannerSize == BannerSize::Simple_320x50
                                           ? Partners::AdmobAdSize::Banner()
                                           : mobile.AnchoredAdaptiveBannerSize(mobile.ScreenWidth());
    // The old view goes before its replacement is created, so the unit never holds two.
    if (bannerView) {
        bannerView->Destroy();
        bannerView = nullptr;
    }
    auto view = mobile.CreateBannerView(*adUnitId, size, Admob::ToAdmobPosition(bannerInfo.BannerPosition));
    // isLoading is still false here, so a later LoadBanner can try again.
    if (!view) return;
    bannerView = view;
    std::weak_ptr<AdmobBanner> self = weak_from_this();
    // Reports of a view this unit has dropped change nothing.
    const std::uint64_t serial = ++viewSerial;
    // A report needs both a held view and a matching number. After DestroyBanner the pointer is
    // null; after a reload the serial is, say, 2, and a report of view 1 no longer matches.
    auto current = [serial](const AdmobBanner& unit) { return unit.bannerView && unit.viewSerial == serial; };
    view->loadFailed.Subscribe([self, current](const Partners::AdmobAdError&) {
        OnMain(self, [current](AdmobBanner& unit) {
            if (!current(unit)) return;
            unit.isLoading = false;
            unit.hasBanner = false;
            unit._isBannerActive = false;
            Message::LogError(Tag::Admob, "Banner failed to load.");
        });
    });
    view->loaded.Subscribe([self, current] {
        OnMain(self, [current](AdmobBanner& unit) {
            if (!current(unit)) return;
            unit.isLoading = false;
            unit.hasBanner = true;
            unit._isBannerActive = true;
            Message::Log(Tag::Admob, "Banner ad loaded");
            // The wish may have changed while the view was loading, so it is read now and not when
            // the load began.
            if (AdsManager::BannerStatus()) AdsManager::ShowBanner();
            else unit.HideBanner();
        });
    });
    // A click delays the next app-open ad. It captures no unit, so it counts even for a view
    // already dropped.
    view->clicked.Subscribe([] { Utilities::ThreadDispatcher::Enqueue([] { AdsManager::ExtendAppOpenTime(); }); });
    view->paid.Subscribe([self](const Partners::AdmobAdValue& value) {
        if (auto unit = self.lock()) Admob::ReportRevenue(AdFormat::Banner, *unit->adUnitId, value, "none");
    });
    // Comes after the subscriptions, so that no report of this load can be missed.
    view->LoadAd(Sdk::MonetizationConstants::CreateAdRequest());
    Message::Log(Tag::Admob, fmt::format("Banner is loading with size {}", size.name));
    isLoading = true;
}

void AdmobBanner::ShowBanner()
{
    if (bannerView) bannerView->Show();
    _isBannerActive = true;
    Message::Log(Tag::Admob, "Banner is showing");
}

void AdmobBanner::HideBanner()
{
    _isBannerActive = false;
    if (bannerView) bannerView->Hide();
    Message::Log(Tag::Admob, "Banner is hidden");
}

void AdmobBanner::DestroyBanner()
{
    if (bannerView) {
        bannerView->Destroy();
        bannerView = nullptr;
    }
    hasBanner = false;
    _isBannerActive = false;
    // A load under way belongs to the dropped view; the next load starts afresh.
    isLoading = false;
    Message::Log(Tag::Admob, "Banner is destroyed");
}

void AdmobBanner::RepositionBanner(BannerPosition newPosition)
{
    // Stored even without a view: LoadBanner passes it to the next view it creates.
    bannerInfo.BannerPosition = newPosition;
    if (bannerView) bannerView->SetPosition(Admob::ToAdmobPosition(newPosition));
}

} // namespace Monetization::Runtime::Ads
