/*
 * Plays the MAX ad SDK on top of AdNetworkSim, which decides fills, latencies and shows while the
 * code here keeps the ad units, writes the journal and raises the partner events. Full-screen ads
 * go from LoadAd, through work posted to the sim's thread that marks the unit ready, to ShowAd,
 * which uses the ad up. Banners and MRECs are views that CreateAdView builds and later calls find
 * again. A mutex guards the shared state except the views, which belong to the main thread. Test
 * devices must be given before InitializeSdk, and full-screen loads started before initialisation
 * completes fail.
 */
#include "platform/sandbox/SandboxMaxSdk.h"

#include "platform/engine/Application.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace Sandbox {

using Partners::MaxAdFormat;
using Partners::MaxAdInfo;
using Partners::MaxAdViewPosition;
using Partners::MaxErrorInfo;
namespace Code = Partners::MaxErrorCode;

namespace {

AdKind KindOf(MaxAdFormat format)
{
    switch (format) {
    case MaxAdFormat::Interstitial:
        return AdKind::Interstitial;
    case MaxAdFormat::Rewarded:
        return AdKind::Rewarded;
    case MaxAdFormat::AppOpen:
        return AdKind::AppOpen;
    case MaxAdFormat::Banner:
        return AdKind::Banner;
    case MaxAdFormat::MRec:
        return AdKind::MRec;
    }
    return AdKind::Banner;
}

// Divides the formats between the two flows: these two live in State::views, the others in
// State::units.
bool IsViewFormat(MaxAdFormat format) { return format == MaxAdFormat::Banner || format == MaxAdFormat::MRec; }

// Splits at commas, trims spaces and skips empty names: " A, B ," gives "A" and "B". The result
// has at least one name, which matters because a picked index is used on it without a check.
std::vector<std::string> SplitNames(const std::string& names)
{
    std::vector<std::string> out;
    std::string current;
    // The added comma makes the loop finish the last name like the others.
    for (char c : names + ",") {
        if (c != ',') {
            current += c;
            continue;
        }
        const auto first = current.find_first_not_of(' ');
        if (first != std::string::npos) out.push_back(current.substr(first, current.find_last_not_of(' ') - first + 1));
        current.clear();
    }
    if (out.empty()) out.push_back("AppLovin");
    return out;
}

// Every ad's callbacks carry it: journalled without building an object.
void JournalInfo(const AdNetworkSim& sim, std::string_view call, const MaxAdInfo& info)
{
    sim.JournalFields(call, {{"format", info.format},
                             {"adUnitId", info.adUnitIdentifier},
                             {"networkName", info.networkName},
                             {"placement", info.placement},
                             {"revenue", info.revenue},
                             {"revenuePrecision", info.revenuePrecision}});
}

// The errors handed to the failure events. kNoFill and kOffline serve full-screen loads and views
// alike, kNotStarted is for full-screen loads, and the rest are for shows.
const MaxErrorInfo kNoFill{Code::kNoFill, "No Fill"};
const MaxErrorInfo kOffline{Code::kNoNetwork, "No network connection"};
const MaxErrorInfo kNotStarted{Code::kUnspecified, "Sandbox: MAX is not initialised yet"};
const MaxErrorInfo kNotReady{Code::kFullscreenAdNotReady, "No ad is ready to show"};
const MaxErrorInfo kAlreadyShowing{Code::kFullscreenAdAlreadyShowing, "Another fullscreen ad is already showing"};
const MaxErrorInfo kDisplayFailed{Code::kAdDisplayFailed, "Sandbox: the ad failed to display"};

using Key = std::pair<MaxAdFormat, std::string>;

// Looks a unit up by a view of its id: the window and the bot ask each frame.
struct KeyLess
{
    using is_transparent = void;
    // Compares by format first, then by id, for any mix of Key and ViewKey. With is_transparent,
    // find takes a ViewKey directly, so a lookup builds no std::string. Both pair types must keep
    // the same order, or searches would miss stored entries.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        // The pairs' order, without making pairs of views for each step of the search.
        if (a.first != b.first) return a.first < b.first;
        return std::string_view(a.second) < std::string_view(b.second);
    }
};
using ViewKey = std::pair<MaxAdFormat, std::string_view>;

} // namespace

// Held through a shared_ptr that posted work copies. The mutex covers initialisation, test mode,
// units and MREC positions; views and lastAdView go without it, and networkNames does not change
// after construction.
struct SandboxMaxSdk::State
{
    std::mutex mutex;
    std::string deviceAdvertisingId;
    std::vector<std::string> networkNames;
    // Kept beside the position in views so that MRecPosition can answer under the mutex without
    // touching the main thread's map. An entry can exist before its view is created and stays
    // after the view is destroyed.
    std::map<std::string, MaxAdViewPosition, std::less<>> mrecPositions;
    std::vector<std::string> testDevices;
    // Set by the first InitializeSdk call, while initialized follows after the latency, so a
    // second call in between is recognised.
    bool initStarted = false;
    bool initialized = false;
    bool testMode = false;
    // Counts each accepted load, including those that fail later, so creative ids are not reused:
    // the first is sbx-creative-1.
    std::uint64_t creatives = 0;

    // A unit is idle, loading or ready, and the two flags are not set together: LoadAd refuses to
    // start when either is set, and its completion clears loading as it settles ready.
    struct Unit
    {
        bool loading = false;
        bool ready = false;
        MaxAdInfo info;
    };
    std::map<Key, Unit, KeyLess> units;

    struct View
    {
        std::shared_ptr<AdViewSim> sim;
        MaxAdViewPosition position = MaxAdViewPosition::BottomCenter;
        MaxAdInfo info;
    };
    // A map keeps its entries at fixed addresses while others come and go, which lets lastAdView
    // point at them.
    std::map<Key, View, KeyLess> views; // main thread
    // The entry AdView found last, for the banner and for the MREC: asked for each frame.
    std::array<const std::pair<const Key, View>*, 2> lastAdView{};
};

SandboxMaxSdk::SandboxMaxSdk() : SandboxMaxSdk(Options{AdNetworkKnobs::From(CurrentScenario(), "MAX"), {}}) {}

SandboxMaxSdk::SandboxMaxSdk(Options options)
    : sim_(AdNetworkSim::Create("MAX", std::string(AdOverlayNames::kMax), options.knobs)),
      state_(std::make_shared<State>())
{
    state_->deviceAdvertisingId = std::move(options.deviceAdvertisingId);
    state_->networkNames = SplitNames(options.knobs.networkNames);
}

// Posted work and the sinks capture a plain pointer to this object, so the sim is stopped before
// the members are destroyed.
SandboxMaxSdk::~SandboxMaxSdk() { sim_->Stop(); }

void SandboxMaxSdk::TrackEvent(std::string_view name, const std::map<std::string, std::string>& parameters)
{
    sim_->JournalFields("trackEvent", {{"name", name}, {"params", parameters}});
}

void SandboxMaxSdk::UpdateMRecPosition(std::string_view adUnitId, MaxAdViewPosition position)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->mrecPositions.insert_or_assign(std::string(adUnitId), position);
    }
    sim_->JournalFields("updateMRecPosition", {{"adUnitId", adUnitId}, {"position", Partners::ToString(position)}});
    // Done outside the mutex because views belongs to the main thread, which ties this method to
    // that thread. With no such view the position is still remembered in mrecPositions, until
    // CreateAdView replaces it with its own.
    if (auto it = state_->views.find(ViewKey{MaxAdFormat::MRec, adUnitId}); it != state_->views.end())
        it->second.position = position;
}

void SandboxMaxSdk::SetDoNotSell(bool doNotSell) { sim_->Journal("setDoNotSell", {{"doNotSell", doNotSell}}); }

void SandboxMaxSdk::SetHasUserConsent(bool hasUserConsent)
{
    sim_->Journal("setHasUserConsent", {{"hasUserConsent", hasUserConsent}});
}

void SandboxMaxSdk::SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds)
{
    // Journalled first, since the move below leaves advertisingIds unspecified. InitializeSdk
    // reads the list once, so a list set after it has no effect on test mode.
    sim_->Journal("setTestDeviceAdvertisingIdentifiers", {{"ids", advertisingIds}});
    std::lock_guard lock(state_->mutex);
    state_->testDevices = std::move(advertisingIds);
}

void SandboxMaxSdk::SetInvokeEventsOnMainThread(bool onMainThread)
{
    sim_->Journal("setInvokeEventsOnMainThread", {{"onMainThread", onMainThread}});
    sim_->thread().SetEventsOnMainThread(onMainThread);
}

void SandboxMaxSdk::SetVerboseLogging(bool enabled) { sim_->Journal("setVerboseLogging", {{"enabled", enabled}}); }

void SandboxMaxSdk::InitializeSdk()
{
    sim_->Journal("initializeSdk");
    bool testMode;
    {
        std::lock_guard lock(state_->mutex);
        // Repeated calls are journalled but start nothing, so sdkInitialized is posted once.
        if (state_->initStarted) return;
        state_->initStarted = true;
        const auto& ids = state_->testDevices;
        // An empty device id rules test mode out even when the list holds an empty string. The
        // result is fixed here for later loads, shows and views.
        testMode = !state_->deviceAdvertisingId.empty() &&
                   std::find(ids.begin(), ids.end(), state_->deviceAdvertisingId) != ids.end();
        state_->testMode = testMode;
    }
    Partners::MaxSdkConfiguration configuration{true, sim_->knobs().countryCode, testMode};
    auto* self = this;
    auto state = state_;
    sim_->thread().Post(sim_->Latency(sim_->knobs().initLatency), [self, state, configuration] {
        {
            std::lock_guard lock(state->mutex);
            // Set before the event is raised, with the lock released by then, so a handler can
            // call LoadAd straight away and have it count as initialised.
            state->initialized = true;
        }
        self->sim_->Journal("sdkInitialized", {{"isSuccessfullyInitialized", configuration.isSuccessfullyInitialized},
                                               {"countryCode", configuration.countryCode},
                                               {"isTestModeEnabled", configuration.isTestModeEnabled}});
        self->sdkInitialized.Raise(configuration);
    });
}

bool SandboxMaxSdk::IsInitialized()
{
    std::lock_guard lock(state_->mutex);
    return state_->initialized;
}

void SandboxMaxSdk::LoadAd(MaxAdFormat format, std::string_view adUnitId)
{
    sim_->JournalFields("loadAd", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}});
    if (IsViewFormat(format)) {
        sim_->Journal("misuse", {{"what", "loadAd is for full-screen formats; use loadAdView"}});
        return;
    }
    const Key key{format, std::string(adUnitId)};
    bool initialized, testMode;
    MaxAdInfo info;
    {
        std::lock_guard lock(state_->mutex);
        auto& unit = state_->units[key];
        // As the real SDK: a load while one runs or an ad waits is ignored.
        if (unit.loading || unit.ready) return;
        // Claimed under the same lock as the check above, so two threads loading one unit cannot
        // both go on.
        unit.loading = true;
        initialized = state_->initialized;
        testMode = state_->testMode;
        info.adUnitIdentifier = key.second;
        info.format = std::string(Partners::ToString(format));
        info.creativeIdentifier = fmt::format("sbx-creative-{}", ++state_->creatives);
    }
    const auto kind = KindOf(format);
    std::optional<MaxErrorInfo> error;
    // The outcome is settled now and delivered after the delay. A load before initialisation fails
    // without asking DecideLoad and is not retried once initialisation finishes; the caller has to
    // load again.
    if (!initialized)
        error = kNotStarted;
    else if (auto outcome = sim_->DecideLoad(kind, testMode); outcome != LoadOutcome::Filled)
        error = outcome == LoadOutcome::Offline ? kOffline : kNoFill;
    if (!error) {
        // A network is picked for a filled ad alone, and a test-mode ad names "AppLovin" whatever
        // the configured list holds.
        info.networkName = testMode ? "AppLovin" : state_->networkNames[sim_->Pick(state_->networkNames.size())];
        info.networkPlacement = "sandbox-" + info.adUnitIdentifier;
        info.revenuePrecision = sim_->Chance(0.8) ? "exact" : "publisher_defined";
    }
    const double delay = sim_->Latency(sim_->knobs()[kind].loadLatency);
    auto* self = this;
    auto state = state_;
    sim_->thread().Post(delay, [self, state, key, info, error] {
        {
            std::lock_guard lock(state->mutex);
            auto& unit = state->units[key];
            // The unit is settled and the lock released before an event goes out: a loaded handler
            // can call ShowAd, and a loadFailed handler can call LoadAd again without being
            // ignored as still loading.
            unit.loading = false;
            unit.ready = !error;
            unit.info = info;
        }
        auto& events = self->Events(key.first);
        if (error) {
            self->sim_->Journal("onAdLoadFailed", {{"format", Partners::ToString(key.first)},
                                                   {"adUnitId", key.second},
                                                   {"code", error->code},
                                                   {"message", error->message}});
            events.loadFailed.Raise(key.second, *error);
            return;
        }
        JournalInfo(*self->sim_, "onAdLoaded", info);
        events.loaded.Raise(key.second, info);
    });
}

bool SandboxMaxSdk::IsAdReady(MaxAdFormat format, std::string_view adUnitId)
{
    bool ready = false;
    {
        std::lock_guard lock(state_->mutex);
        // find creates no unit for an unknown id; it counts as not ready, as a banner or MREC
        // does, since LoadAd keeps those out of units.
        if (auto it = state_->units.find(ViewKey{format, adUnitId}); it != state_->units.end())
            ready = it->second.ready;
    }
    sim_->JournalFields("isAdReady", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}, {"result", ready}});
    return ready;
}

void SandboxMaxSdk::ShowAd(MaxAdFormat format, std::string_view adUnitId, std::string_view placement,
                           std::string_view customData)
{
    sim_->JournalFields("showAd", {{"format", Partners::ToString(format)},
                             {"adUnitId", adUnitId},
                             {"placement", placement},
                             {"customData", customData}});
    const Key key{format, std::string(adUnitId)};
    MaxAdInfo info;
    bool ready = false, testMode;
    {
        std::lock_guard lock(state_->mutex);
        testMode = state_->testMode;
        // A view format leaves ready false and so ends in kNotReady, like an unknown unit.
        if (auto it = state_->units.find(key); it != state_->units.end() && !IsViewFormat(format)) {
            ready = it->second.ready;
            info = it->second.info;
        }
    }
    // Set on the local copy, so the stored unit does not carry a placement over from an earlier
    // show.
    info.placement = std::string(placement);
    auto* self = this;
    // Failures go through the sim's thread like the other events instead of being raised directly
    // by ShowAd. The inner lambda copies error and info, because ShowAd's locals may be gone when
    // it runs.
    auto fail = [&](const MaxErrorInfo& error) {
        sim_->thread().Post(0, [self, key, error, info] {
            self->sim_->Journal("onAdDisplayFailed", {{"format", Partners::ToString(key.first)},
                                                      {"adUnitId", key.second},
                                                      {"code", error.code},
                                                      {"message", error.message}});
            self->Events(key.first).displayFailed.Raise(key.second, error, info);
        });
    };
    if (!ready) return fail(kNotReady);

    // One object is shared by the sinks: paid writes the revenue into it, so a click or close
    // reported afterwards carries that revenue too.
    auto paidInfo = std::make_shared<MaxAdInfo>(info);
    ShowSink sink;
    sink.displayed = [self, key, paidInfo] {
        JournalInfo(*self->sim_, "onAdDisplayed", *paidInfo);
        self->Events(key.first).displayed.Raise(key.second, *paidInfo);
    };
    sink.paid = [self, key, paidInfo](double revenue) {
        paidInfo->revenue = revenue;
        JournalInfo(*self->sim_, "onAdRevenuePaid", *paidInfo);
        self->Events(key.first).revenuePaid.Raise(key.second, *paidInfo);
    };
    sink.clicked = [self, key, paidInfo] {
        JournalInfo(*self->sim_, "onAdClicked", *paidInfo);
        self->Events(key.first).clicked.Raise(key.second, *paidInfo);
    };
    sink.reward = [self, key, paidInfo] {
        const Partners::MaxReward reward{"Reward", 1};
        self->sim_->Journal("onAdReceivedReward",
                            {{"adUnitId", key.second}, {"label", reward.label}, {"amount", reward.amount}});
        self->Events(key.first).receivedReward.Raise(key.second, reward, *paidInfo);
    };
    sink.hidden = [self, key, paidInfo] {
        JournalInfo(*self->sim_, "onAdHidden", *paidInfo);
        self->Events(key.first).hidden.Raise(key.second, *paidInfo);
    };
    const auto label = fmt::format("{}MAX {} - {}", testMode ? "Test Ad: " : "", Partners::ToString(format),
                                   info.networkName);
    // The return value tells whether the show began; what happens to a started show arrives
    // through the sink, which is moved away here.
    switch (sim_->StartShow(KindOf(format), label, std::move(sink))) {
    case ShowRefusal::None: {
        // Shown: the ad is used up.
        std::lock_guard lock(state_->mutex);
        state_->units[key].ready = false;
        return;
    }
    case ShowRefusal::AnotherAdShowing:
        // The unit stays ready, so the same ad can be tried again without another load.
        return fail(kAlreadyShowing);
    case ShowRefusal::ShowFailed: {
        {
            std::lock_guard lock(state_->mutex);
            // A failed display uses the ad up just as a completed start does, so the unit needs a
            // new LoadAd.
            state_->units[key].ready = false;
        }
        return fail(kDisplayFailed);
    }
    }
}

void SandboxMaxSdk::CreateAdView(MaxAdFormat format, std::string_view adUnitId, MaxAdViewPosition position)
{
    sim_->Journal("createAdView", {{"format", Partners::ToString(format)},
                                   {"adUnitId", adUnitId},
                                   {"position", Partners::ToString(position)}});
    if (!IsViewFormat(format)) {
        sim_->Journal("misuse", {{"what", "createAdView is for Banner and MRec"}});
        return;
    }
    const Key key{format, std::string(adUnitId)};
    if (auto it = state_->views.find(key); it != state_->views.end()) {
        // Creating a view again moves it and does no more: there is no second AdViewSim and no new
        // load.
        it->second.position = position;
        return;
    }
    auto* self = this;
    // Shared by the loaded, paid and clicked sinks, so the network picked on a load appears in the
    // revenue and clicks that follow it.
    auto info = std::make_shared<MaxAdInfo>();
    info->adUnitIdentifier = key.second;
    info->format = std::string(Partners::ToString(format));
    ViewSink sink;
    sink.loaded = [self, key, info] {
        // Picked again on each load, so a later load of the same view may name another network.
        info->networkName = self->state_->networkNames[self->sim_->Pick(self->state_->networkNames.size())];
        info->revenuePrecision = "exact";
        JournalInfo(*self->sim_, "onAdLoaded", *info);
        self->Events(key.first).loaded.Raise(key.second, *info);
    };
    sink.loadFailed = [self, key](bool offline) {
        const auto& error = offline ? kOffline : kNoFill;
        self->sim_->Journal("onAdLoadFailed", {{"format", Partners::ToString(key.first)},
                                               {"adUnitId", key.second},
                                               {"code", error.code},
                                               {"message", error.message}});
        self->Events(key.first).loadFailed.Raise(key.second, error);
    };
    sink.paid = [self, key, info](double revenue) {
        // Works on a copy, so the revenue of one impression does not turn up in a later click or
        // load. The full-screen sinks in ShowAd do keep it.
        auto paid = *info;
        paid.revenue = revenue;
        JournalInfo(*self->sim_, "onAdRevenuePaid", paid);
        self->Events(key.first).revenuePaid.Raise(key.second, paid);
    };
    sink.clicked = [self, key, info] {
        JournalInfo(*self->sim_, "onAdClicked", *info);
        self->Events(key.first).clicked.Raise(key.second, *info);
    };
    auto view = sim_->NewView(KindOf(format), key.second, std::move(sink));
    {
        std::lock_guard lock(state_->mutex);
        // Taken once at creation: a view created before InitializeSdk does not gain this setting
        // when test mode is decided later.
        view->alwaysFill = state_->testMode;
    }
    // Stored before loading starts, so the view can be found by the time its load reports back.
    state_->views[key] = {view, position, *info};
    if (format == MaxAdFormat::MRec) {
        std::lock_guard lock(state_->mutex);
        state_->mrecPositions.insert_or_assign(key.second, position);
    }
    // A created view starts loading at once, as the real SDK does.
    sim_->LoadView(view);
}

void SandboxMaxSdk::SetBannerWidth(std::string_view adUnitId, float width)
{
    sim_->Journal("setBannerWidth", {{"adUnitId", adUnitId}, {"width", width}});
}

void SandboxMaxSdk::SetAdViewExtraParameter(MaxAdFormat format, std::string_view adUnitId, std::string_view key,
                                            std::string_view value)
{
    sim_->Journal("setAdViewExtraParameter",
                  {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}, {"key", key}, {"value", value}});
}

namespace {
template <class Views>
std::shared_ptr<AdViewSim> Find(Views& views, MaxAdFormat format, std::string_view adUnitId)
{
    // Gives null for an id without a view and for full-screen formats, which CreateAdView keeps
    // out of the map; the callers then leave it at their journal line.
    auto it = views.find(ViewKey{format, adUnitId});
    return it == views.end() ? nullptr : it->second.sim;
}
} // namespace

void SandboxMaxSdk::LoadAdView(MaxAdFormat format, std::string_view adUnitId)
{
    sim_->JournalFields("loadAdView", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}});
    if (auto view = Find(state_->views, format, adUnitId)) sim_->LoadView(view);
}

void SandboxMaxSdk::ShowAdView(MaxAdFormat format, std::string_view adUnitId)
{
    sim_->JournalFields("showAdView", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}});
    // Visibility is held by the sim and read back through AdView; the entry in views does not
    // store it.
    if (auto view = Find(state_->views, format, adUnitId)) sim_->SetViewVisible(view, true);
}

void SandboxMaxSdk::HideAdView(MaxAdFormat format, std::string_view adUnitId)
{
    sim_->JournalFields("hideAdView", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}});
    if (auto view = Find(state_->views, format, adUnitId)) sim_->SetViewVisible(view, false);
}

void SandboxMaxSdk::DestroyAdView(MaxAdFormat format, std::string_view adUnitId)
{
    sim_->JournalFields("destroyAdView", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}});
    auto it = state_->views.find(ViewKey{format, adUnitId});
    if (it == state_->views.end()) return;
    sim_->DestroyView(it->second.sim);
    // A remembered pointer to this entry would dangle after the erase, and AdView would compare
    // its id on the next call, so it is cleared first.
    for (auto& last : state_->lastAdView)
        if (last == &*it) last = nullptr;
    state_->views.erase(it);
}

void SandboxMaxSdk::UpdateAdViewPosition(MaxAdFormat format, std::string_view adUnitId, MaxAdViewPosition position)
{
    // An MREC position is held in two places, so it goes through the method that updates both; the
    // journal then shows updateMRecPosition instead of this call's name.
    if (format == MaxAdFormat::MRec) return UpdateMRecPosition(adUnitId, position);
    sim_->Journal("updateAdViewPosition", {{"format", Partners::ToString(format)},
                                           {"adUnitId", adUnitId},
                                           {"position", Partners::ToString(position)}});
    if (auto it = state_->views.find(ViewKey{format, adUnitId}); it != state_->views.end())
        it->second.position = position;
}

void SandboxMaxSdk::StartAdViewAutoRefresh(MaxAdFormat format, std::string_view adUnitId)
{
    sim_->JournalFields("startAdViewAutoRefresh", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}});
    // Applies to an existing view alone; the setting is not remembered for one created later.
    if (auto view = Find(state_->views, format, adUnitId)) sim_->SetViewAutoRefresh(view, true);
}

void SandboxMaxSdk::StopAdViewAutoRefresh(MaxAdFormat format, std::string_view adUnitId)
{
    sim_->JournalFields("stopAdViewAutoRefresh", {{"format", Partners::ToString(format)}, {"adUnitId", adUnitId}});
    if (auto view = Find(state_->views, format, adUnitId)) sim_->SetViewAutoRefresh(view, false);
}

std::optional<MaxAdViewPosition> SandboxMaxSdk::MRecPosition(std::string_view adUnitId) const
{
    std::lock_guard lock(state_->mutex);
    // Answers from the copy under the mutex, so it is not bound to the main thread as AdView is.
    if (auto it = state_->mrecPositions.find(adUnitId); it != state_->mrecPositions.end()) return it->second;
    return std::nullopt;
}

std::optional<SandboxMaxSdk::AdViewSnapshot> SandboxMaxSdk::AdView(MaxAdFormat format,
                                                                  std::string_view adUnitId) const
{
    if (!IsViewFormat(format)) return std::nullopt; // only views are kept
    // Slot 1 is the MREC's and slot 0 the banner's. This const method can write the slot because
    // it lies behind the state_ pointer.
    auto& entry = state_->lastAdView[format == MaxAdFormat::MRec ? 1 : 0];
    // The id is compared because one format may have several units. A match skips the map search,
    // a successful search replaces the slot, and an unknown id leaves it as it was.
    if (!entry || entry->first.second != adUnitId) {
        auto it = state_->views.find(ViewKey{format, adUnitId});
        if (it == state_->views.end()) return std::nullopt;
        entry = &*it;
    }
    const State::View& view = entry->second;
    // Asked of the sim on each call, so remembering the entry does not freeze what is reported
    // about loading or visibility.
    const auto s = sim_->ViewState(view.sim);
    return AdViewSnapshot{view.position, s.visible, s.loaded, s.loading, s.autoRefresh};
}

Engine::GameObject* SandboxMaxSdk::VisibleAd() const { return sim_->Overlay(); }

std::size_t SandboxMaxSdk::PendingCallbacks() const { return sim_->thread().Pending(); }

const AdNetworkKnobs& SandboxMaxSdk::knobs() const { return sim_->knobs(); }

} // namespace Sandbox
