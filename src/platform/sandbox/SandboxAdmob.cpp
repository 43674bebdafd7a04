#include "platform/sandbox/SandboxAdmob.h"

#include "platform/engine/Application.h"

#include <fmt/format.h>

#include <cmath>
#include <mutex>

namespace Sandbox {

using Partners::AdmobAdError;
using Partners::AdmobAdValue;
using Partners::AdmobAppState;
namespace Code = Partners::AdmobErrorCode;

namespace {

const AdmobAdError kNoFill{Code::kNoFill, "No fill."};
const AdmobAdError kOffline{Code::kNetworkError, "Network error."};
const AdmobAdError kAdReused{Code::kAdReused, "The ad has already been shown."};
const AdmobAdError kAnotherAdShowing{Code::kAnotherAdShowing, "Another full-screen ad is already showing."};
const AdmobAdError kShowFailed{Code::kInternalError, "Sandbox: the ad failed to show."};

std::string_view FormatName(AdKind kind)
{
    switch (kind) {
    case AdKind::Interstitial:
        return "Interstitial";
    case AdKind::Rewarded:
        return "Rewarded";
    case AdKind::AppOpen:
        return "AppOpen";
    case AdKind::Banner:
        return "Banner";
    case AdKind::MRec:
        return "MRec";
    }
    return "Unknown";
}

nlohmann::ordered_json ErrorArgs(const AdmobAdError& error)
{
    return {{"code", error.code}, {"message", error.message}};
}

nlohmann::ordered_json Extras(const Partners::AdmobAdRequest& request)
{
    nlohmann::ordered_json extras = nlohmann::ordered_json::object();
    for (const auto& [key, value] : request.extras) extras[key] = value;
    return extras;
}

bool IsSampleUnit(std::string_view adUnitId) { return adUnitId.starts_with(SandboxAdmob::kSampleUnitPrefix); }

AdmobAdValue Value(double revenue, const std::string& currency)
{
    // Micros of a double amount, rounded: no single-precision step on the way.
    return {static_cast<std::int64_t>(std::llround(revenue * 1'000'000.0)), currency,
            Partners::AdmobPrecision::Precise};
}

/// One loaded full-screen ad.
class SandboxAdmobAd final : public Partners::IAdmobFullScreenAd,
                             public std::enable_shared_from_this<SandboxAdmobAd>
{
public:
    SandboxAdmobAd(std::weak_ptr<AdNetworkSim> sim, AdKind kind, std::string adUnitId, bool test)
        : sim_(std::move(sim)), kind_(kind), adUnitId_(std::move(adUnitId)), test_(test)
    {
    }

    bool CanShowAd() override
    {
        auto sim = sim_.lock();
        if (!sim) return false; // the SDK is gone
        bool can;
        {
            std::lock_guard lock(mutex_);
            can = !shown_ && !destroyed_;
        }
        sim->Journal("canShowAd", {{"adUnitId", adUnitId_}, {"result", can}});
        return can;
    }

    void Show() override { Show(nullptr); }

    void Show(std::function<void(const Partners::AdmobReward&)> onEarned) override
    {
        auto sim = sim_.lock();
        if (!sim) return;
        sim->Journal("show", {{"format", FormatName(kind_)}, {"adUnitId", adUnitId_}});
        bool reused;
        {
            std::lock_guard lock(mutex_);
            if (destroyed_) {
                sim->Journal("misuse", {{"what", "show of a destroyed ad"}});
                return;
            }
            reused = shown_;
            shown_ = true;
        }
        if (reused) return FailToShow(*sim, kAdReused);
        std::weak_ptr<SandboxAdmobAd> weak = weak_from_this();
        auto earned = std::make_shared<std::function<void(const Partners::AdmobReward&)>>(std::move(onEarned));
        ShowSink sink;
        sink.displayed = [weak] {
            if (auto ad = weak.lock(); ad && ad->Live()) {
                ad->Journal("adOpened");
                ad->opened.Raise();
                ad->Journal("adImpression");
                ad->impression.Raise();
            }
        };
        const std::string currency = sim->knobs().currency;
        sink.paid = [weak, currency](double revenue) {
            if (auto ad = weak.lock(); ad && ad->Live()) {
                const auto value = Value(revenue, currency);
                ad->Journal("adPaid", {{"valueMicros", value.valueMicros}, {"currencyCode", value.currencyCode},
                                       {"precision", static_cast<int>(value.precision)}});
                ad->paid.Raise(value);
            }
        };
        sink.clicked = [weak] {
            if (auto ad = weak.lock(); ad && ad->Live()) {
                ad->Journal("adClicked");
                ad->clicked.Raise();
            }
        };
        sink.reward = [weak, earned] {
            auto ad = weak.lock();
            if (!ad || !ad->Live()) return;
            const Partners::AdmobReward reward{"Reward", 1};
            ad->Journal("userEarnedReward", {{"type", reward.type}, {"amount", reward.amount}});
            if (*earned) (*earned)(reward);
        };
        sink.hidden = [weak] {
            if (auto ad = weak.lock(); ad && ad->Live()) {
                ad->Journal("adClosed");
                ad->closed.Raise();
            }
        };
        const auto label = fmt::format("{}AdMob {} - AdMob Network", test_ ? "Test Ad: " : "", FormatName(kind_));
        switch (sim->StartShow(kind_, label, std::move(sink))) {
        case ShowRefusal::None:
            return;
        case ShowRefusal::AnotherAdShowing: {
            // Nothing was shown: the ad can still be shown once the other one is gone.
            std::lock_guard lock(mutex_);
            shown_ = false;
        }
            return FailToShow(*sim, kAnotherAdShowing);
        case ShowRefusal::ShowFailed:
            return FailToShow(*sim, kShowFailed);
        }
    }

    void Destroy() override
    {
        {
            std::lock_guard lock(mutex_);
            destroyed_ = true;
        }
        Journal("destroy");
    }

    std::string MediationAdapterClassName() override { return std::string(SandboxAdmob::kAdapterClass); }

private:
    bool Live()
    {
        std::lock_guard lock(mutex_);
        return !destroyed_;
    }

    void Journal(std::string_view call, nlohmann::ordered_json args)
    {
        nlohmann::ordered_json all = {{"format", FormatName(kind_)}, {"adUnitId", adUnitId_}};
        for (auto& [key, value] : args.items()) all[key] = value;
        if (auto sim = sim_.lock()) sim->Journal(call, std::move(all));
    }
    // Most calls and callbacks carry nothing more: those build no object.
    void Journal(std::string_view call)
    {
        if (auto sim = sim_.lock()) sim->JournalFields(call, {{"format", FormatName(kind_)}, {"adUnitId", adUnitId_}});
    }

    void FailToShow(AdNetworkSim& sim, const AdmobAdError& error)
    {
        std::weak_ptr<SandboxAdmobAd> weak = weak_from_this();
        sim.thread().Post(0, [weak, error] {
            if (auto ad = weak.lock(); ad && ad->Live()) {
                ad->Journal("adFailedToShow", ErrorArgs(error));
                ad->failedToShow.Raise(error);
            }
        });
    }

    std::weak_ptr<AdNetworkSim> sim_;
    AdKind kind_;
    std::string adUnitId_;
    bool test_;
    std::mutex mutex_;
    bool shown_ = false;
    bool destroyed_ = false;
};

/// One banner or MREC view.
class SandboxAdmobBannerView final : public Partners::IAdmobBannerView,
                                     public std::enable_shared_from_this<SandboxAdmobBannerView>
{
public:
    SandboxAdmobBannerView(std::weak_ptr<AdNetworkSim> sim, AdKind kind, std::string adUnitId,
                           Partners::AdmobAdPosition position)
        : sim_(std::move(sim)), kind_(kind), adUnitId_(std::move(adUnitId)), position_(position)
    {
    }

    /// Connects the view to the network; after make_shared, so the sink can hold it weakly.
    void Attach(const std::string& currency)
    {
        auto sim = sim_.lock();
        std::weak_ptr<SandboxAdmobBannerView> weak = weak_from_this();
        ViewSink sink;
        sink.loaded = [weak] {
            if (auto view = weak.lock()) {
                view->Journal("bannerLoaded");
                view->loaded.Raise();
            }
        };
        sink.loadFailed = [weak](bool offline) {
            if (auto view = weak.lock()) {
                const auto& error = offline ? kOffline : kNoFill;
                view->Journal("bannerFailedToLoad", ErrorArgs(error));
                view->loadFailed.Raise(error);
            }
        };
        sink.paid = [weak, currency](double revenue) {
            if (auto view = weak.lock()) {
                const auto value = Value(revenue, currency);
                view->Journal("adPaid", {{"valueMicros", value.valueMicros}, {"currencyCode", value.currencyCode},
                                         {"precision", static_cast<int>(value.precision)}});
                view->paid.Raise(value);
            }
        };
        sink.clicked = [weak] {
            if (auto view = weak.lock()) {
                view->Journal("adClicked");
                view->clicked.Raise();
            }
        };
        view_ = sim->NewView(kind_, adUnitId_, std::move(sink));
        view_->alwaysFill = IsSampleUnit(adUnitId_);
        // An AdMob banner view is on screen from its creation; it shows once it has loaded.
        sim->SetViewVisible(view_, true);
    }

    void LoadAd(const Partners::AdmobAdRequest& request) override
    {
        auto sim = sim_.lock();
        if (!sim) return;
        Journal("loadAd", {{"extras", Extras(request)}});
        sim->LoadView(view_);
    }
    void Show() override
    {
        Journal("showBanner");
        if (auto sim = sim_.lock()) sim->SetViewVisible(view_, true);
    }
    void Hide() override
    {
        Journal("hideBanner");
        if (auto sim = sim_.lock()) sim->SetViewVisible(view_, false);
    }
    void Destroy() override
    {
        Journal("destroyBanner");
        if (auto sim = sim_.lock()) sim->DestroyView(view_);
    }
    void SetPosition(Partners::AdmobAdPosition position) override
    {
        position_ = position;
        Journal("setPosition", {{"position", Partners::ToString(position)}});
    }
    std::string MediationAdapterClassName() override { return std::string(SandboxAdmob::kAdapterClass); }

private:
    void Journal(std::string_view call, nlohmann::ordered_json args)
    {
        nlohmann::ordered_json all = {{"format", FormatName(kind_)}, {"adUnitId", adUnitId_}};
        for (auto& [key, value] : args.items()) all[key] = value;
        if (auto sim = sim_.lock()) sim->Journal(call, std::move(all));
    }
    // Most calls and callbacks carry nothing more: those build no object.
    void Journal(std::string_view call)
    {
        if (auto sim = sim_.lock()) sim->JournalFields(call, {{"format", FormatName(kind_)}, {"adUnitId", adUnitId_}});
    }

    std::weak_ptr<AdNetworkSim> sim_;
    AdKind kind_;
    std::string adUnitId_;
    Partners::AdmobAdPosition position_;
    std::shared_ptr<AdViewSim> view_;
};

} // namespace

struct SandboxAdmob::State
{
    bool initStarted = false;
    bool background = false; // as last reported by the notifier (main thread)
};

SandboxAdmob::SandboxAdmob() : SandboxAdmob(AdNetworkKnobs::From(CurrentScenario(), "AdMob")) {}

SandboxAdmob::SandboxAdmob(AdNetworkKnobs knobs)
    : sim_(AdNetworkSim::Create("AdMob", std::string(AdOverlayNames::kAdmob), std::move(knobs))),
      state_(std::make_shared<State>())
{
    auto& app = Engine::Application::Current();
    std::weak_ptr<AdNetworkSim> weakSim = sim_;
    auto* self = this;
    auto report = [weakSim, self](State& state, bool background) {
        if (state.background == background) return;
        auto sim = weakSim.lock();
        if (!sim) return;
        state.background = background;
        const auto appState = background ? AdmobAppState::Background : AdmobAppState::Foreground;
        sim->thread().Post(0, [weakSim, self, appState] {
            auto owner = weakSim.lock();
            if (!owner) return;
            owner->JournalFields("appStateChanged",
                                 {{"state", appState == AdmobAppState::Foreground ? "Foreground" : "Background"}});
            self->appStateChanged.Raise(appState);
        });
    };
    state_->background = app.isPaused() || !app.isFocused();
    // Focus changes arrive as events, so a spell of one frame still gives both reports; a
    // pause alone is seen at the next frame.
    std::weak_ptr<State> weakState = state_;
    app.focusChanged().Subscribe([report, weakState, &app](bool hasFocus) {
        if (auto state = weakState.lock()) report(*state, !hasFocus || app.isPaused());
    });
    // The hook is the network's, which this SDK stops as it goes: it may hold the state, and
    // each frame asks without locking a weak pointer.
    sim_->SetFrameHook([report, state = state_, &app](double) { report(*state, app.isPaused() || !app.isFocused()); },
                       [state = state_, &app] { return state->background != (app.isPaused() || !app.isFocused()); });
}

SandboxAdmob::~SandboxAdmob() { sim_->Stop(); }

void SandboxAdmob::SetRequestConfiguration(const Partners::AdmobRequestConfiguration& configuration)
{
    sim_->Journal("setRequestConfiguration",
                  {{"tagForChildDirectedTreatment", configuration.tagForChildDirectedTreatment},
                   {"tagForUnderAgeOfConsent", configuration.tagForUnderAgeOfConsent}});
}

void SandboxAdmob::SetIOSAppPauseOnBackground(bool pause)
{
    sim_->Journal("setIOSAppPauseOnBackground", {{"pause", pause}});
}

void SandboxAdmob::SetRaiseAdEventsOnMainThread(bool onMainThread)
{
    sim_->Journal("setRaiseAdEventsOnMainThread", {{"onMainThread", onMainThread}});
    sim_->thread().SetEventsOnMainThread(onMainThread);
}

void SandboxAdmob::Initialize(std::function<void(const Partners::AdmobInitializationStatus&)> onComplete)
{
    sim_->Journal("initialize");
    if (state_->initStarted) return;
    state_->initStarted = true;
    std::weak_ptr<AdNetworkSim> weak = sim_;
    sim_->thread().Post(sim_->Latency(sim_->knobs().initLatency), [weak, onComplete = std::move(onComplete)] {
        auto sim = weak.lock();
        if (!sim) return;
        Partners::AdmobInitializationStatus status;
        status.adapterReady = {{"com.google.android.gms.ads.MobileAds", true}, {std::string(kAdapterClass), true}};
        sim->Journal("initializationComplete", {{"adapters", status.adapterReady}});
        if (onComplete) onComplete(status);
    });
}

void SandboxAdmob::Load(AdKind kind, std::string_view call, std::string_view adUnitId,
                        const Partners::AdmobAdRequest& request, Partners::AdmobLoadCallback onLoaded)
{
    sim_->Journal(call, {{"adUnitId", adUnitId}, {"extras", Extras(request)}});
    const bool test = IsSampleUnit(adUnitId);
    const auto outcome = sim_->DecideLoad(kind, test); // sample units always fill
    std::weak_ptr<AdNetworkSim> weak = sim_;
    std::string unit(adUnitId);
    sim_->thread().Post(sim_->Latency(sim_->knobs()[kind].loadLatency),
                        [weak, kind, unit, test, outcome, onLoaded = std::move(onLoaded)] {
                            auto sim = weak.lock();
                            if (!sim) return;
                            if (outcome != LoadOutcome::Filled) {
                                const auto& error = outcome == LoadOutcome::Offline ? kOffline : kNoFill;
                                auto args = ErrorArgs(error);
                                args["format"] = FormatName(kind);
                                args["adUnitId"] = unit;
                                sim->Journal("adFailedToLoad", std::move(args));
                                if (onLoaded) onLoaded(nullptr, error);
                                return;
                            }
                            sim->Journal("adLoaded", {{"format", FormatName(kind)}, {"adUnitId", unit}});
                            if (onLoaded) onLoaded(std::make_shared<SandboxAdmobAd>(weak, kind, unit, test), std::nullopt);
                        });
}

void SandboxAdmob::LoadInterstitial(std::string_view adUnitId, const Partners::AdmobAdRequest& request,
                                    Partners::AdmobLoadCallback onLoaded)
{
    Load(AdKind::Interstitial, "loadInterstitial", adUnitId, request, std::move(onLoaded));
}

void SandboxAdmob::LoadRewarded(std::string_view adUnitId, const Partners::AdmobAdRequest& request,
                                Partners::AdmobLoadCallback onLoaded)
{
    Load(AdKind::Rewarded, "loadRewarded", adUnitId, request, std::move(onLoaded));
}

void SandboxAdmob::LoadAppOpen(std::string_view adUnitId, const Partners::AdmobAdRequest& request,
                               Partners::AdmobLoadCallback onLoaded)
{
    Load(AdKind::AppOpen, "loadAppOpen", adUnitId, request, std::move(onLoaded));
}

Partners::AdmobAdSize SandboxAdmob::AnchoredAdaptiveBannerSize(int width)
{
    // Portrait phones: about a seventh of the width, within the adaptive banner's bounds.
    const int height = std::clamp(width / 7, 50, 90);
    Partners::AdmobAdSize size{width, height, fmt::format("{}x{}", width, height)};
    sim_->Journal("anchoredAdaptiveBannerSize", {{"width", width}, {"result", size.name}});
    return size;
}

std::shared_ptr<Partners::IAdmobBannerView> SandboxAdmob::CreateBannerView(std::string_view adUnitId,
                                                                           Partners::AdmobAdSize size,
                                                                           Partners::AdmobAdPosition position)
{
    const auto kind = size.width == 300 && size.height == 250 ? AdKind::MRec : AdKind::Banner;
    sim_->Journal("createBannerView", {{"format", FormatName(kind)},
                                       {"adUnitId", adUnitId},
                                       {"size", size.name},
                                       {"position", Partners::ToString(position)}});
    auto view = std::make_shared<SandboxAdmobBannerView>(sim_, kind, std::string(adUnitId), position);
    view->Attach(sim_->knobs().currency);
    return view;
}

int SandboxAdmob::ScreenWidth() { return 360; }

Engine::GameObject* SandboxAdmob::VisibleAd() const { return sim_->Overlay(); }

std::size_t SandboxAdmob::PendingCallbacks() const { return sim_->thread().Pending(); }

const AdNetworkKnobs& SandboxAdmob::knobs() const { return sim_->knobs(); }

} // namespace Sandbox
