/*
 * Gives ad tests in-memory versions of the two ad SDKs, so code under test can run against them
 * while the test plays the SDK's part. FakeMax turns calls into text lines kept under a mutex and
 * reports readiness from a set the test fills. FakeAdmob stores load callbacks and completes none
 * by itself: the test calls Answer, which hands the code a FakeAdmobAd whose fields show what was
 * done to it. Banner views are kept the same way, as shared objects both sides hold. The AdMob
 * fakes take no lock, so their calls and the test's reads must not overlap.
 */
#pragma once

#include "platform/partners/GoogleMobileAds.h"
#include "platform/partners/MaxSdk.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace AdsTest {

/// A MAX SDK that only records calls; the test raises its events itself, from any thread.
class FakeMax final : public Partners::IMaxSdk
{
public:
    // Writes the parameters after the name as " key=value". std::map iterates in key order, so the
    // text doesn't depend on insertion order: name "load" with b=2 and a=1 is noted as
    // "TrackEvent(load a=1 b=2)".
    void TrackEvent(std::string_view name, const std::map<std::string, std::string>& parameters) override
    {
        std::string text(name);
        for (const auto& [key, value] : parameters) text += " " + key + "=" + value;
        Note("TrackEvent(" + text + ")");
    }
    void UpdateMRecPosition(std::string_view id, Partners::MaxAdViewPosition p) override
    {
        Note(fmt::format("UpdateMRecPosition({},{})", id, Partners::ToString(p)));
    }
    void SetDoNotSell(bool v) override { Note(fmt::format("SetDoNotSell({})", v)); }
    void SetHasUserConsent(bool v) override { Note(fmt::format("SetHasUserConsent({})", v)); }
    void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) override
    {
        Note(fmt::format("SetTestDeviceAdvertisingIdentifiers({})", fmt::join(ids, ",")));
    }
    void SetInvokeEventsOnMainThread(bool v) override { Note(fmt::format("SetInvokeEventsOnMainThread({})", v)); }
    void SetVerboseLogging(bool v) override { Note(fmt::format("SetVerboseLogging({})", v)); }
    void InitializeSdk() override { Note("InitializeSdk"); }
    // True even before InitializeSdk has been called, so code that waits for initialization by
    // polling this goes straight on.
    bool IsInitialized() override { return true; }
    void LoadAd(Partners::MaxAdFormat f, std::string_view id) override { Note(Call("LoadAd", f, id)); }
    // Readiness is kept per format and the ad unit id is ignored, so two units of one format are
    // ready together. The query itself is not recorded and never shows up in Calls.
    bool IsAdReady(Partners::MaxAdFormat f, std::string_view) override
    {
        std::lock_guard lock(mutex_);
        return ready_.count(f) > 0;
    }
    // The last argument is left out of the recorded text. Showing doesn't clear readiness either:
    // the format stays ready until the test calls SetReady with false.
    void ShowAd(Partners::MaxAdFormat f, std::string_view id, std::string_view placement, std::string_view) override
    {
        Note(fmt::format("ShowAd({},{},{})", Partners::ToString(f), id, placement));
    }
    void CreateAdView(Partners::MaxAdFormat f, std::string_view id, Partners::MaxAdViewPosition p) override
    {
        Note(fmt::format("CreateAdView({},{},{})", Partners::ToString(f), id, Partners::ToString(p)));
    }
    void SetBannerWidth(std::string_view id, float w) override { Note(fmt::format("SetBannerWidth({},{})", id, w)); }
    void SetAdViewExtraParameter(Partners::MaxAdFormat f, std::string_view id, std::string_view k,
                                 std::string_view v) override
    {
        Note(fmt::format("SetAdViewExtraParameter({},{},{},{})", Partners::ToString(f), id, k, v));
    }
    void LoadAdView(Partners::MaxAdFormat f, std::string_view id) override { Note(Call("LoadAdView", f, id)); }
    void ShowAdView(Partners::MaxAdFormat f, std::string_view id) override { Note(Call("ShowAdView", f, id)); }
    void HideAdView(Partners::MaxAdFormat f, std::string_view id) override { Note(Call("HideAdView", f, id)); }
    void DestroyAdView(Partners::MaxAdFormat f, std::string_view id) override { Note(Call("DestroyAdView", f, id)); }
    void UpdateAdViewPosition(Partners::MaxAdFormat f, std::string_view id, Partners::MaxAdViewPosition p) override
    {
        Note(fmt::format("UpdateAdViewPosition({},{},{})", Partners::ToString(f), id, Partners::ToString(p)));
    }
    void StartAdViewAutoRefresh(Partners::MaxAdFormat f, std::string_view id) override
    {
        Note(Call("StartAdViewAutoRefresh", f, id));
    }
    void StopAdViewAutoRefresh(Partners::MaxAdFormat f, std::string_view id) override
    {
        Note(Call("StopAdViewAutoRefresh", f, id));
    }

    // Setting the same state twice is harmless: the set holds a format once, and erasing an absent
    // one does nothing.
    void SetReady(Partners::MaxAdFormat f, bool ready)
    {
        std::lock_guard lock(mutex_);
        if (ready) ready_.insert(f);
        else ready_.erase(f);
    }
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // recording.
    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Matches the whole recorded text, arguments included: "LoadAd" alone finds nothing, as the
    // entry also holds the format and id. Calls takes the lock itself, so this method must not
    // hold it too: std::mutex is not recursive.
    std::size_t Count(const std::string& call) const
    {
        const auto calls = Calls();
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }
    // Forgets the recorded calls but leaves the ready formats as they are.
    void ClearCalls()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    static std::string Call(std::string_view what, Partners::MaxAdFormat f, std::string_view id)
    {
        return fmt::format("{}({},{})", what, Partners::ToString(f), id);
    }
    // Every recorded call is appended here under the lock, so the list keeps the order in which
    // threads got the mutex.
    void Note(std::string call)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Guards both calls_ and ready_; mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::set<Partners::MaxAdFormat> ready_;
};

/// One AdMob full-screen ad whose events the test raises.
class FakeAdmobAd final : public Partners::IAdmobFullScreenAd
{
public:
    bool CanShowAd() override { return canShow; }
    // Doesn't consult canShow, so a show made while the ad reports it can't be shown is still
    // counted.
    void Show() override { ++shows; }
    // Counts in the same shows total as the plain form, and keeps the reward callback instead of
    // running it. The test grants the reward by calling earned, which is empty until this overload
    // has run; calling an empty std::function throws.
    void Show(std::function<void(const Partners::AdmobReward&)> onEarned) override
    {
        ++shows;
        earned = std::move(onEarned);
    }
    // Only sets the flag. The object and its fields stay readable for as long as somebody holds
    // the shared pointer.
    void Destroy() override { destroyed = true; }
    std::string MediationAdapterClassName() override { return "FakeAdapter"; }

    bool canShow = true;
    int shows = 0;
    bool destroyed = false;
    std::function<void(const Partners::AdmobReward&)> earned;
};

// A banner view that keeps its requests and latest state for the test to read. It starts visible,
// so a view that was never told to show or hide reads as shown.
class FakeAdmobView final : public Partners::IAdmobBannerView
{
public:
    void LoadAd(const Partners::AdmobAdRequest& request) override { requests.push_back(request); }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    void Destroy() override { destroyed = true; }
    void SetPosition(Partners::AdmobAdPosition p) override { position = p; }
    std::string MediationAdapterClassName() override { return "FakeAdapter"; }

    std::vector<Partners::AdmobAdRequest> requests;
    bool visible = true;
    bool destroyed = false;
    Partners::AdmobAdPosition position = Partners::AdmobAdPosition::Bottom;
    Partners::AdmobAdSize size;
};

/// An AdMob SDK whose loads wait until the test answers them.
class FakeAdmob final : public Partners::IGoogleMobileAds
{
public:
    struct Load
    {
        std::string kind, adUnitId;
        Partners::AdmobAdRequest request;
        // Doubles as the pending mark: it is set while the load waits and null once Answer has
        // used it.
        Partners::AdmobLoadCallback callback;
    };
    void SetRequestConfiguration(const Partners::AdmobRequestConfiguration& c) override { configuration = c; }
    void SetIOSAppPauseOnBackground(bool v) override { pauseOnBackground = v; }
    void SetRaiseAdEventsOnMainThread(bool v) override { eventsOnMain = v; }
    // Only stores the callback; initialization completes when the test calls onInitialized. A
    // second call replaces the first callback.
    void Initialize(std::function<void(const Partners::AdmobInitializationStatus&)> done) override
    {
        onInitialized = std::move(done);
    }
    void LoadInterstitial(std::string_view id, const Partners::AdmobAdRequest& r, Partners::AdmobLoadCallback cb) override
    {
        loads.push_back({"Interstitial", std::string(id), r, std::move(cb)});
    }
    void LoadRewarded(std::string_view id, const Partners::AdmobAdRequest& r, Partners::AdmobLoadCallback cb) override
    {
        loads.push_back({"Rewarded", std::string(id), r, std::move(cb)});
    }
    void LoadAppOpen(std::string_view id, const Partners::AdmobAdRequest& r, Partners::AdmobLoadCallback cb) override
    {
        loads.push_back({"AppOpen", std::string(id), r, std::move(cb)});
    }
    // Echoes the width with a fixed height: the 411 from ScreenWidth gives {411, 57, "Adaptive"}.
    Partners::AdmobAdSize AnchoredAdaptiveBannerSize(int width) override { return {width, 57, "Adaptive"}; }
    std::shared_ptr<Partners::IAdmobBannerView> CreateBannerView(std::string_view, Partners::AdmobAdSize size,
                                                                 Partners::AdmobAdPosition position) override
    {
        auto view = std::make_shared<FakeAdmobView>();
        view->size = size;
        view->position = position;
        // The fake keeps its own reference, so the test can still inspect a view after the code
        // under test has let go of it.
        views.push_back(view);
        return view;
    }
    int ScreenWidth() override { return 411; }

    // Counts answered loads as well, because Answer leaves them in the list: two loads with one
    // answered still give 2.
    std::size_t LoadsOf(const std::string& kind) const
    {
        return static_cast<std::size_t>(
            std::count_if(loads.begin(), loads.end(), [&](const Load& l) { return l.kind == kind; }));
    }
    /// Answers the oldest pending load of `kind` with a fresh ad, or with an error.
    std::shared_ptr<FakeAdmobAd> Answer(const std::string& kind, bool fill = true)
    {
        for (auto& load : loads) {
            if (load.kind != kind || !load.callback) continue;
            // The callback is taken out and cleared before it runs. It may start another load,
            // which appends to loads and can move its storage, so neither the reference nor the
            // loop may be used afterwards; both paths return at once.
            auto callback = std::move(load.callback);
            load.callback = nullptr;
            if (!fill) {
                callback(nullptr, Partners::AdmobAdError{3, "No fill."});
                return nullptr;
            }
            auto ad = std::make_shared<FakeAdmobAd>();
            callback(ad, std::nullopt);
            return ad;
        }
        // Null also means that no load of this kind was waiting, so with fill set a null result
        // tells the test that nothing was answered.
        return nullptr;
    }

    Partners::AdmobRequestConfiguration configuration{true, true};
    bool pauseOnBackground = false;
    bool eventsOnMain = true;
    std::function<void(const Partners::AdmobInitializationStatus&)> onInitialized;
    std::vector<Load> loads;
    std::vector<std::shared_ptr<FakeAdmobView>> views;
};

} // namespace AdsTest
