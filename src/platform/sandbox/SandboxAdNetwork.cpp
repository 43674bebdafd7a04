#include "platform/sandbox/SandboxAdNetwork.h"

#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/Platform.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

namespace Sandbox {

namespace {

/// The one full-screen ad on screen, whichever network showed it (main thread).
struct FullScreenRegistry
{
    Engine::Ref<Engine::GameObject> overlay;
    AdOverlayState state;
};

FullScreenRegistry& Registry() { return Engine::Application::Current().Context<FullScreenRegistry>(); }

Engine::RectTransform& Place(Engine::GameObject& o, Engine::Vec2 anchorMin, Engine::Vec2 anchorMax,
                             Engine::Vec2 position, Engine::Vec2 size)
{
    auto* rect = o.GetComponent<Engine::RectTransform>();
    if (!rect) rect = &o.AddComponent<Engine::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return *rect;
}

Engine::Text& Words(std::string_view name, Engine::GameObject& parent, Engine::Vec2 anchor, Engine::Vec2 position,
                    Engine::Vec2 size, std::string text, int fontSize)
{
    auto& o = Engine::CreateGameObject(std::string(name), &parent);
    Place(o, anchor, anchor, position, size);
    auto& label = o.AddComponent<Engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = {1, 1, 1, 1};
    label.alignment = Engine::TextAnchor::MiddleCenter;
    return label;
}

} // namespace

std::optional<AdOverlayView> DescribeAdOverlay(const Engine::GameObject& overlay)
{
    if (overlay.name() != AdOverlayNames::kMax && overlay.name() != AdOverlayNames::kAdmob) return std::nullopt;
    AdOverlayView view;
    if (auto* o = overlay.Find(AdOverlayNames::kLabel))
        if (auto* text = o->GetComponent<Engine::Text>()) view.label = text->text;
    if (auto* o = overlay.Find(AdOverlayNames::kCountdown))
        if (auto* text = o->GetComponent<Engine::Text>()) view.countdown = text->text;
    if (auto* o = overlay.Find(AdOverlayNames::kCloseButton))
        if (auto* button = o->GetComponent<Engine::Button>()) view.closeInteractable = button->IsInteractable();
    return view;
}

Engine::GameObject* VisibleAdOverlay() { return Registry().overlay.Get(); }

std::optional<AdOverlayState> VisibleAdState()
{
    auto& registry = Registry();
    if (!registry.overlay) return std::nullopt;
    return registry.state;
}

struct AdNetworkSim::Show
{
    AdKind kind = AdKind::Interstitial;
    std::shared_ptr<ShowSink> sink;
    Engine::Ref<Engine::GameObject> overlay;
    Engine::Ref<Engine::Button> close;
    Engine::Ref<Engine::Text> countdown;
    double startedAt = 0;
    double closableAt = 0;
    double rewardAt = -1;
    double leaveAt = -1;
    double autoCloseAt = -1;
    bool earned = false;
    bool rewardDeferred = false;
    // What the countdown text was made from (still counting, whole seconds), so a frame
    // formats it only when that changes.
    std::optional<std::pair<bool, int>> countdownShown;
};

std::shared_ptr<AdNetworkSim> AdNetworkSim::Create(std::string sdk, std::string overlayName, AdNetworkKnobs knobs)
{
    auto sim = std::make_shared<AdNetworkSim>(std::move(sdk), std::move(overlayName), std::move(knobs));
    std::weak_ptr<AdNetworkSim> weak = sim;
    sim->thread_ = AdThread::Create(
        sim->sdk_,
        [weak, gate = sim->frameGate_](double now) {
            // Most frames OnFrame has nothing to do: they skip the weak pointer's lock.
            if (now < gate->from.load(std::memory_order_acquire) && !(gate->hookDue && gate->hookDue())) return;
            if (auto self = weak.lock()) self->OnFrame(now);
        },
        [weak] {
            auto self = weak.lock();
            return self ? self->NextFrameWork() : std::numeric_limits<double>::infinity();
        });
    sim->thread_->SetHoldWhileBackgrounded(sim->knobs_.holdCallbacksWhileBackgrounded);
    return sim;
}

AdNetworkSim::AdNetworkSim(std::string sdk, std::string overlayName, AdNetworkKnobs knobs)
    : sdk_(std::move(sdk)), overlayName_(std::move(overlayName)), knobs_(std::move(knobs)), random_(knobs_.seed)
{
}

AdNetworkSim::~AdNetworkSim() { Stop(); }

void AdNetworkSim::Stop()
{
    if (stopped_) return;
    stopped_ = true;
    if (thread_) thread_->Stop();
    // An ad on screen goes with its SDK (at teardown the scene is already gone).
    if (show_ && show_->overlay) Engine::Destroy(show_->overlay.Get());
    show_.reset();
    // The game is given back, but not to an application in its teardown: the process-wide
    // state that focus notices reach may be gone already.
    if (covering_ && Engine::Application::HasCurrent() && !Engine::Application::Current().isClosing()) Cover(false);
    covering_ = false;
}

void AdNetworkSim::Journal(std::string_view call, nlohmann::ordered_json args) const
{
    Engine::Application::Current().Journal().Record(sdk_, call, std::move(args));
}

void AdNetworkSim::JournalFields(std::string_view call, std::initializer_list<Engine::Journal::Field> args) const
{
    Engine::Application::Current().Journal().RecordFields(sdk_, call, args);
}

double AdNetworkSim::Uniform(double low, double high)
{
    std::lock_guard lock(mutex);
    if (!(high > low)) return low;
    return std::uniform_real_distribution<double>(low, high)(random_);
}

bool AdNetworkSim::Chance(double rate)
{
    // Certain outcomes draw nothing, so a fault knob left at 0 never moves the other draws.
    if (rate <= 0) return false;
    if (rate >= 1) return true;
    return Uniform(0, 1) < rate;
}

std::size_t AdNetworkSim::Pick(std::size_t count)
{
    if (count <= 1) return 0;
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(random_() % count);
}

double AdNetworkSim::Latency(double base) { return std::max(0.0, base) + Uniform(0, knobs_.latencyJitter); }

double AdNetworkSim::Revenue(AdKind kind)
{
    const auto& f = knobs_[kind];
    return Uniform(f.ecpmMin, f.ecpmMax) / 1000.0;
}

bool AdNetworkSim::Offline()
{
    return Engine::Platform::Get().internetReachability == Engine::NetworkReachability::NotReachable;
}

LoadOutcome AdNetworkSim::DecideLoad(AdKind kind, bool testAd)
{
    if (Offline()) return LoadOutcome::Offline;
    if (testAd) return LoadOutcome::Filled;
    return Chance(knobs_[kind].fillRate) ? LoadOutcome::Filled : LoadOutcome::NoFill;
}

bool AdNetworkSim::FullScreenUp() const { return VisibleAdOverlay() != nullptr; }

Engine::GameObject* AdNetworkSim::Overlay() const { return show_ ? show_->overlay.Get() : nullptr; }

ShowRefusal AdNetworkSim::StartShow(AdKind kind, std::string label, ShowSink sink)
{
    const ShowRefusal refusal = TryShow(kind, std::move(label), std::move(sink));
    if (refusal != ShowRefusal::None) ++showFailures_[static_cast<std::size_t>(kind)];
    return refusal;
}

ShowRefusal AdNetworkSim::TryShow(AdKind kind, std::string label, ShowSink sink)
{
    if (std::this_thread::get_id() != mainThread_) {
        // The overlay is a scene object: shows belong to the main thread, as on a device.
        Journal("misuse", {{"what", "a full-screen show off the main thread"}});
        return ShowRefusal::ShowFailed;
    }
    if (FullScreenUp()) return ShowRefusal::AnotherAdShowing;
    if (Chance(knobs_.alreadyShowingRate)) {
        Journal("fault", {{"kind", "alreadyShowing"}, {"format", KnobPrefix(kind)}});
        return ShowRefusal::AnotherAdShowing;
    }
    if (Chance(knobs_[kind].showFailureRate)) return ShowRefusal::ShowFailed;

    auto& app = Engine::Application::Current();
    const double now = app.Time().realtime();
    auto show = std::make_unique<Show>();
    show->kind = kind;
    show->sink = std::make_shared<ShowSink>(std::move(sink));
    show->startedAt = now;
    const auto& f = knobs_[kind];
    if (kind == AdKind::Rewarded) {
        show->closableAt = now;
        show->rewardAt = now + f.duration;
        if (!Chance(knobs_.rewardedCompletionRate)) show->leaveAt = now + f.duration * Uniform(0.2, 0.9);
    } else {
        show->closableAt = now + f.closeDelay;
    }
    if (knobs_.autoCloseSeconds > 0)
        show->autoCloseAt = (kind == AdKind::Rewarded ? show->rewardAt : show->closableAt) + knobs_.autoCloseSeconds;

    auto& root = Engine::CreateGameObject(overlayName_);
    Engine::KeepAcrossScenes(root);
    Place(root, {0, 0}, {1, 1}, {}, {});
    root.AddComponent<Engine::Image>().color = {0.05f, 0.05f, 0.08f, 0.96f};
    root.AddComponent<Engine::Button>(); // modal: taps beside the close button go nowhere
    Words(AdOverlayNames::kLabel, root, {0.5f, 0.5f}, {0, -80}, {900, 80}, std::move(label), 44);
    show->countdown = &Words(AdOverlayNames::kCountdown, root, {0.5f, 0.5f}, {0, 40}, {900, 70}, "", 38);
    auto& close = Engine::CreateGameObject(std::string(AdOverlayNames::kCloseButton), &root);
    Place(close, {1, 0}, {1, 0}, {-90, 90}, {120, 120});
    close.AddComponent<Engine::Image>().color = {0.9f, 0.9f, 0.9f, 1};
    auto& button = close.AddComponent<Engine::Button>();
    std::weak_ptr<AdNetworkSim> weak = weak_from_this();
    button.onClick.Subscribe([weak] {
        if (auto self = weak.lock()) self->Close(true);
    });
    Words("Caption", close, {0.5f, 0.5f}, {}, {120, 120}, "X", 56).color = {0.1f, 0.1f, 0.1f, 1};
    show->close = &button;
    show->overlay = &root;
    Registry().overlay = &root;
    Registry().state = {sdk_, kind, false, false, 0};
    show_ = std::move(show);
    OnFrame(now); // the countdown and the close button's state from the first frame
    Cover(true);

    auto s = show_->sink;
    const double revenue = Revenue(kind);
    thread_->Post(0, [s, revenue] {
        if (s->displayed) s->displayed();
        if (s->paid) s->paid(revenue);
    });
    if (Chance(knobs_.clickRate))
        thread_->Post(1.0, [s] {
            if (s->clicked) s->clicked();
        });
    return ShowRefusal::None;
}

void AdNetworkSim::DeliverReward(Show& show)
{
    show.earned = true;
    if (Chance(knobs_.noRewardRate)) {
        Journal("fault", {{"kind", "noReward"}});
        return;
    }
    if (Chance(knobs_.rewardAfterHiddenRate)) {
        show.rewardDeferred = true;
        return;
    }
    auto s = show.sink;
    thread_->Post(0, [s] {
        if (s->reward) s->reward();
    });
    if (Chance(knobs_.duplicateRewardRate)) {
        Journal("fault", {{"kind", "duplicateReward"}});
        thread_->Post(0, [s] {
            if (s->reward) s->reward();
        });
    }
}

void AdNetworkSim::Cover(bool covered)
{
    // The ad's activity over the game's: focus lost, then paused; given back in the other
    // order. Only what this ad took is given back: an app already away stays away.
    auto& app = Engine::Application::Current();
    if (covered) {
        if (!app.isFocused() || app.isPaused()) return;
        covering_ = true;
        app.SetFocus(false);
        app.SetPaused(true);
        return;
    }
    if (!covering_) return;
    covering_ = false;
    app.SetPaused(false);
    app.SetFocus(true);
}

double AdNetworkSim::NextFrameWork() const
{
    const double now = Engine::Application::Current().Time().realtime();
    double next = viewsDueAt_.load(std::memory_order_acquire);
    if (backgroundUntil_ >= 0) next = std::min(next, backgroundUntil_);
    if (!show_) return next;
    const Show& show = *show_;
    auto consider = [&](double at) {
        if (at >= 0 && at > now) next = std::min(next, at);
    };
    consider(show.closableAt);
    if (!show.earned) consider(show.rewardAt);
    consider(show.leaveAt);
    consider(show.autoCloseAt);
    // Each change of the countdown's whole seconds is drawn.
    const double until = show.kind == AdKind::Rewarded ? (show.earned ? -1 : show.rewardAt) : show.closableAt;
    if (until > now) consider(until - std::floor(until - now - 1e-6));
    return next;
}

void AdNetworkSim::Close(bool byViewer)
{
    if (!show_) return;
    auto show = std::move(show_);
    if (show->overlay) Engine::Destroy(show->overlay.Get());
    if (Registry().overlay == show->overlay.Get()) Registry().overlay = nullptr;
    Cover(false);
    if (show->kind == AdKind::Rewarded && !show->earned)
        Journal("rewardForfeited", {{"by", byViewer ? "closeButton" : "viewerLeft"}});
    auto s = show->sink;
    thread_->Post(0, [s] {
        if (s->hidden) s->hidden();
    });
    if (Chance(knobs_.duplicateHiddenRate)) {
        Journal("fault", {{"kind", "duplicateHidden"}});
        thread_->Post(0, [s] {
            if (s->hidden) s->hidden();
        });
    }
    if (show->rewardDeferred) {
        Journal("fault", {{"kind", "rewardAfterHidden"}});
        thread_->Post(0, [s] {
            if (s->reward) s->reward();
        });
    }
    if (Chance(knobs_.foregroundAfterCloseRate)) {
        // After the hidden callback: the app comes back to the foreground right after the close.
        std::weak_ptr<AdNetworkSim> weak = weak_from_this();
        thread_->Post(0, [weak] {
            if (auto self = weak.lock())
                self->thread_->PostMain([weak] {
                    if (auto owner = weak.lock()) owner->BackgroundSpell();
                });
        });
    }
}

void AdNetworkSim::BackgroundSpell()
{
    auto& app = Engine::Application::Current();
    if (!app.isFocused() || app.isPaused()) return; // already away: nothing to hand back
    Journal("fault", {{"kind", "foregroundAfterClose"}, {"backgroundSeconds", knobs_.backgroundSeconds}});
    app.SetFocus(false);
    app.SetPaused(true);
    if (knobs_.backgroundSeconds > 0) {
        backgroundUntil_ = app.Time().realtime() + knobs_.backgroundSeconds;
        frameGate_->from.store(-std::numeric_limits<double>::infinity(), std::memory_order_release);
        return;
    }
    app.SetPaused(false);
    app.SetFocus(true);
}

void AdNetworkSim::OnFrame(double now)
{
    auto& app = Engine::Application::Current();
    if (backgroundUntil_ >= 0 && now >= backgroundUntil_) {
        backgroundUntil_ = -1;
        app.SetPaused(false);
        app.SetFocus(true);
    }
    if (show_) {
        auto& show = *show_;
        if (!show.overlay) {
            // Destroyed by someone else: the ad is gone as if closed.
            Close(false);
        } else {
            if (show.rewardAt >= 0 && !show.earned && show.leaveAt < 0 && now >= show.rewardAt) DeliverReward(show);
            if (show.close) show.close->interactable = now >= show.closableAt;
            if (Registry().overlay == show.overlay.Get()) {
                auto& state = Registry().state;
                state.closeInteractable = now >= show.closableAt;
                state.rewardEarned = show.earned;
                state.secondsLeft = std::max(0.0, (show.kind == AdKind::Rewarded ? show.rewardAt : show.closableAt) - now);
            }
            if (show.countdown) {
                const bool rewarded = show.kind == AdKind::Rewarded;
                const bool counting = rewarded ? !show.earned : now < show.closableAt;
                const double until = rewarded ? show.rewardAt : show.closableAt;
                const int seconds = counting ? static_cast<int>(std::ceil(until - now - 1e-6)) : 0;
                if (show.countdownShown != std::pair{counting, seconds}) {
                    show.countdownShown = std::pair{counting, seconds};
                    if (!counting)
                        show.countdown->text = rewarded ? "Reward earned" : "";
                    else if (rewarded)
                        show.countdown->text = fmt::format("Reward in {}", seconds);
                    else
                        show.countdown->text = fmt::format("Close in {}", seconds);
                }
            }
            if (show.leaveAt >= 0 && now >= show.leaveAt) {
                Journal("viewerLeft", {{"format", KnobPrefix(show.kind)}});
                Close(false);
            } else if (show.autoCloseAt >= 0 && now >= show.autoCloseAt) {
                Journal("autoClosed", {{"format", KnobPrefix(show.kind)}});
                Close(false);
            }
        }
    }
    std::vector<std::shared_ptr<AdViewSim>> refresh;
    if (now >= viewsDueAt_.load(std::memory_order_acquire)) {
        views_.erase(std::remove_if(views_.begin(), views_.end(), [](const auto& w) { return w.expired(); }),
                     views_.end());
        std::lock_guard lock(mutex);
        double next = std::numeric_limits<double>::infinity();
        for (const auto& weak : views_) {
            auto view = weak.lock();
            if (view && view->autoRefresh && view->visible && !view->loading && !view->destroyed &&
                view->loadGeneration > 0) {
                if (now >= view->nextRefreshAt)
                    refresh.push_back(view);
                else
                    next = std::min(next, view->nextRefreshAt);
            }
        }
        viewsDueAt_.store(next, std::memory_order_relaxed);
    }
    for (const auto& view : refresh) {
        JournalFields("adViewRefresh", {{"format", KnobPrefix(view->kind)}, {"adUnitId", view->adUnitId}});
        LoadView(view);
    }
    if (frameHook_) frameHook_(now);
    // When the next frame need run OnFrame (but for the hook): each one while an ad is up or
    // a spell runs, else once a view is due. A finite time is set under the mutex, so that a
    // view changed meanwhile on another thread is not missed.
    if (show_ || backgroundUntil_ >= 0) {
        frameGate_->from.store(-std::numeric_limits<double>::infinity(), std::memory_order_release);
    } else {
        std::lock_guard lock(mutex);
        frameGate_->from.store(viewsDueAt_.load(std::memory_order_relaxed), std::memory_order_release);
    }
}

void AdNetworkSim::SetFrameHook(std::function<void(double now)> hook, std::function<bool()> due)
{
    frameHook_ = std::move(hook);
    frameGate_->hookDue = std::move(due);
}

void AdNetworkSim::ViewsChanged(AdViewSim& view)
{
    view.flags.store(static_cast<std::uint8_t>((view.visible ? AdViewSim::kVisibleFlag : 0) |
                                               (view.loaded ? AdViewSim::kLoadedFlag : 0) |
                                               (view.loading ? AdViewSim::kLoadingFlag : 0) |
                                               (view.autoRefresh ? AdViewSim::kAutoRefreshFlag : 0)),
                     std::memory_order_release);
    viewsDueAt_ = -std::numeric_limits<double>::infinity();
    frameGate_->from.store(-std::numeric_limits<double>::infinity(), std::memory_order_release);
}

std::shared_ptr<AdViewSim> AdNetworkSim::NewView(AdKind kind, std::string adUnitId, ViewSink sink)
{
    auto view = std::make_shared<AdViewSim>();
    view->kind = kind;
    view->adUnitId = std::move(adUnitId);
    view->sink = std::move(sink);
    views_.push_back(view);
    return view;
}

void AdNetworkSim::LoadView(const std::shared_ptr<AdViewSim>& view)
{
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex);
        if (view->destroyed || view->loading) return;
        view->loading = true;
        generation = ++view->loadGeneration;
        ViewsChanged(*view);
    }
    const auto outcome = DecideLoad(view->kind, view->alwaysFill);
    const bool leak = Chance(knobs_.callbackAfterDestroyRate);
    const double revenue = Revenue(view->kind);
    const bool clicks = Chance(knobs_.clickRate);
    const double refresh = knobs_[view->kind].refreshSeconds;
    std::weak_ptr<AdNetworkSim> weak = weak_from_this();
    thread_->Post(Latency(knobs_[view->kind].loadLatency), [weak, view, generation, outcome, leak, revenue, clicks,
                                                             refresh] {
        auto self = weak.lock();
        if (!self) return;
        const double now = Engine::Application::Current().Time().realtime();
        bool destroyed, pay = false;
        {
            std::lock_guard lock(self->mutex);
            if (generation != view->loadGeneration) return;
            destroyed = view->destroyed;
            if (destroyed && !leak) return;
            view->loading = false;
            view->loaded = outcome == LoadOutcome::Filled;
            view->paidForCreative = false;
            view->nextRefreshAt = now + refresh;
            self->ViewsChanged(*view);
            if (view->loaded && view->visible && !destroyed) pay = view->paidForCreative = true;
        }
        if (destroyed)
            self->Journal("fault", {{"kind", "callbackAfterDestroy"}, {"adUnitId", view->adUnitId}});
        if (outcome != LoadOutcome::Filled) {
            if (view->sink.loadFailed) view->sink.loadFailed(outcome == LoadOutcome::Offline);
            return;
        }
        if (view->sink.loaded) view->sink.loaded();
        if (pay && view->sink.paid) view->sink.paid(revenue);
        if (pay && clicks && view->sink.clicked) view->sink.clicked();
    });
}

void AdNetworkSim::SetViewVisible(const std::shared_ptr<AdViewSim>& view, bool visible)
{
    const double now = Engine::Application::Current().Time().realtime();
    bool pay = false;
    {
        std::lock_guard lock(mutex);
        if (view->destroyed) return;
        if (visible && !view->visible && view->nextRefreshAt < now)
            view->nextRefreshAt = now + knobs_[view->kind].refreshSeconds;
        view->visible = visible;
        ViewsChanged(*view);
        if (visible && view->loaded && !view->paidForCreative) pay = view->paidForCreative = true;
    }
    if (!pay) return;
    const double revenue = Revenue(view->kind);
    std::weak_ptr<AdNetworkSim> weak = weak_from_this();
    thread_->Post(0, [weak, view, revenue] {
        // Held for the whole check: the mutex is the SDK's, which must outlive the lock.
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex);
            if (view->destroyed) return;
        }
        if (view->sink.paid) view->sink.paid(revenue);
    });
}

void AdNetworkSim::SetViewAutoRefresh(const std::shared_ptr<AdViewSim>& view, bool on)
{
    std::lock_guard lock(mutex);
    view->autoRefresh = on;
    ViewsChanged(*view);
}

void AdNetworkSim::DestroyView(const std::shared_ptr<AdViewSim>& view)
{
    std::lock_guard lock(mutex);
    view->destroyed = true;
    view->visible = false;
    ViewsChanged(*view);
}

AdNetworkSim::ViewFlags AdNetworkSim::ViewState(const std::shared_ptr<AdViewSim>& view) const
{
    const std::uint8_t flags = view->flags.load(std::memory_order_acquire);
    return {(flags & AdViewSim::kVisibleFlag) != 0, (flags & AdViewSim::kLoadedFlag) != 0,
            (flags & AdViewSim::kLoadingFlag) != 0, (flags & AdViewSim::kAutoRefreshFlag) != 0};
}

} // namespace Sandbox
