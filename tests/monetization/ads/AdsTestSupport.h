/*
 * Gives the ads tests a running application, a record of what it logs and earns, and fake ad units
 * that write each load, show and hide down as a string. An AdsApp has to exist first, because its
 * constructor installs the bridge and recorder and adds the frame tick that moves queued work
 * along. TwoNetworks then gives the ads manager a builder, initializes it and runs the clock past
 * its delayed set-up. Both networks append to one shared log, so a test can check order across
 * them. The fakes never become ready or finish a show alone: the test sets their flags and runs
 * the callbacks they kept.
 */
#pragma once

#include "monetization/ads/AdNetworkController.h"
#include "monetization/ads/AdsManager.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Application.h"
#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxAndroidBridge.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AdsTest {

namespace Ads = Monetization::Runtime::Ads;
namespace Analytics = Monetization::Runtime::Analytics;

/// Custom events as the analytics networks receive them.
class EventRecorder final : public Analytics::IAnalyticsEventsService
{
public:
    struct Sent
    {
        std::string name;
        // Built from nullptr when the event was sent without parameters.
        Analytics::AnalyticsParameters parameters;
    };
    void SendEvent(std::string_view name) override { Add(name, nullptr); }
    void SendEvent(std::string_view name, const Analytics::AnalyticsParameters& parameters) override
    {
        Add(name, parameters);
    }
    // Returns copies made under the lock, in sending order, so a test can read them while other
    // threads go on sending. No match gives an empty vector.
    std::vector<Sent> Named(std::string_view name) const
    {
        std::lock_guard lock(mutex_);
        std::vector<Sent> out;
        for (const auto& s : sent_)
            if (s.name == name) out.push_back(s);
        return out;
    }

private:
    void Add(std::string_view name, Analytics::AnalyticsParameters parameters)
    {
        std::lock_guard lock(mutex_);
        // The name is copied into a string because the view may point at text that ends with the
        // caller.
        sent_.push_back({std::string(name), std::move(parameters)});
    }
    // Mutable because Named is const and still has to lock.
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

/// A fresh process with the consent given, the dispatcher and delayed actions ticked each
/// frame as the SDK component ticks them, and every revenue record and custom event kept.
struct AdsApp
{
    // Declared first, so it is built before the other members and destroyed after them.
    Engine::Application app;
    std::shared_ptr<Sandbox::SandboxAndroidBridge> android = std::make_shared<Sandbox::SandboxAndroidBridge>();
    std::shared_ptr<EventRecorder> events = std::make_shared<EventRecorder>();
    // Guards revenue, which the paid-event handler fills and Revenue() copies.
    std::mutex revenueMutex;
    std::vector<Ads::AdRevenueInfo> revenue;

    explicit AdsApp(Engine::Application::Options options = {}) : app(std::move(options))
    {
        Partners::Install<Partners::IAndroidBridge>(android);
        Analytics::AnalyticsManager::AddEvents(events);
        // The handler keeps this, so the object must stay where it is. The mutex member already
        // rules out copying and moving it.
        Analytics::AnalyticsManager::OnAdRevenuePaidEvent().Add([this](const Ads::AdRevenueInfo& info) {
            std::lock_guard lock(revenueMutex);
            revenue.push_back(info);
        });
        MonetizationPreferences::HasUserConsent_UMP.Set(true);
        MonetizationPreferences::SessionCount.Set(2);
        // The dispatcher is ticked before the delayed actions, so work posted from another thread
        // has run by the time timers are looked at in that frame. Without this tick a test would
        // wait in vain for a posted callback or a timed retry.
        app.AddTick(Engine::Application::Phase::AfterUpdate, [] {
            Monetization::Runtime::Utilities::ThreadDispatcher::GetTickable().Tick();
            Monetization::Runtime::Utilities::DelayedActionManager::GetTickable().Tick();
        });
    }

    // Keeps only the text of each device log line, in log order, so back() on the result is the
    // last entry. Each call makes a new copy.
    std::vector<std::string> NativeLog() const
    {
        std::vector<std::string> out;
        for (const auto& line : android->DeviceLog()) out.push_back(line.text);
        return out;
    }
    // Compares whole lines, not parts of them, so the expected text has to match to the last
    // character.
    bool Logged(const std::string& line) const
    {
        const auto log = NativeLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::size_t CountLogged(const std::string& line) const
    {
        const auto log = NativeLog();
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
    }
    // Hands out a copy, so the caller can walk it without holding the lock. It is not const
    // because revenueMutex is not mutable.
    std::vector<Ads::AdRevenueInfo> Revenue()
    {
        std::lock_guard lock(revenueMutex);
        return revenue;
    }
    /// Runs the ads manager's delayed set-up (2 s of real time).
    void SetUpAds() { app.RunFor(2.05); }
};

/// Every call the fake units receive, in order, as "network.call(args)".
using CallLog = std::shared_ptr<std::vector<std::string>>;

// Exact match on the full text, arguments included, such as "MAX.ShowRewarded(round)". A call made
// twice looks the same as one made once.
inline bool Has(const CallLog& log, const std::string& call)
{
    return std::find(log->begin(), log->end(), call) != log->end();
}

// Readiness is whatever the test puts in ready; neither a load nor a show changes it.
class FakeInterstitial final : public Ads::IntersitialAdUnit
{
public:
    FakeInterstitial(std::string network, CallLog log) : network_(std::move(network)), log_(std::move(log)) {}
    // Stores the id in the inherited field and logs nothing, so a load in the log came from a
    // later request.
    void Initialize(std::string id) override { adUnitId = std::move(id); }
    void LoadInterstitial() override { log_->push_back(network_ + ".LoadInterstitial"); }
    // Does not run onClosed but keeps it until the test plays the close. A second show replaces
    // the first callback, and the call is logged even while ready is false.
    void ShowInterstitial(std::string placement, std::function<void()> onClosed) override
    {
        log_->push_back(network_ + ".ShowInterstitial(" + placement + ")");
        closeAction = std::move(onClosed);
    }
    // With ready false and doRequest true this logs one load and still returns false; with
    // doRequest false the log is left alone.
    bool HasInterstitial(bool doRequest) override
    {
        if (!ready && doRequest) LoadInterstitial();
        return ready;
    }
    bool ready = false;
    // Empty until the first show, and calling an empty std::function throws.
    std::function<void()> closeAction;

private:
    std::string network_;
    CallLog log_;
};

class FakeRewarded final : public Ads::RewardedAdUnit
{
public:
    FakeRewarded(std::string network, CallLog log) : network_(std::move(network)), log_(std::move(log)) {}
    void Initialize(std::string id) override { adUnitId = std::move(id); }
    void LoadRewarded() override { log_->push_back(network_ + ".LoadRewarded"); }
    // The reward callback is only kept. A test that never runs it plays a video that paid nothing.
    void ShowRewarded(std::string placement, std::function<void()> onReward) override
    {
        log_->push_back(network_ + ".ShowRewarded(" + placement + ")");
        reward = std::move(onReward);
    }
    bool HasRewarded(bool doRequest) override
    {
        if (!ready && doRequest) LoadRewarded();
        return ready;
    }
    bool ready = false;
    std::function<void()> reward;

private:
    std::string network_;
    CallLog log_;
};

// Showing takes no callback here, so the log line is the only trace of a show.
class FakeAppOpen final : public Ads::AppOpenAdUnit
{
public:
    FakeAppOpen(std::string network, CallLog log) : network_(std::move(network)), log_(std::move(log)) {}
    void Initialize(std::string id) override { adUnitId = std::move(id); }
    void LoadAppOpen() override { log_->push_back(network_ + ".LoadAppOpen"); }
    void ShowAppOpen(std::string placement) override { log_->push_back(network_ + ".ShowAppOpen(" + placement + ")"); }
    bool HasAppOpen(bool doRequest) override
    {
        if (!ready && doRequest) LoadAppOpen();
        return ready;
    }
    bool ready = false;

private:
    std::string network_;
    CallLog log_;
};

class FakeBanner final : public Ads::BannerAdUnit
{
public:
    FakeBanner(std::string network, CallLog log) : network_(std::move(network)), log_(std::move(log)) {}
    void Initialize(std::string id) override { adUnitId = std::move(id); }
    void LoadBanner() override { log_->push_back(network_ + ".LoadBanner"); }
    // There is no doRequest switch, so each query without a banner logs another load. Counting
    // loads therefore also counts queries.
    bool HasBanner() override
    {
        if (!hasBanner) LoadBanner();
        return hasBanner;
    }
    void ShowBanner() override { log_->push_back(network_ + ".ShowBanner"); }
    void HideBanner() override { log_->push_back(network_ + ".HideBanner"); }
    void DestroyBanner() override { log_->push_back(network_ + ".DestroyBanner"); }
    // Reads the inherited flag, which ShowBanner and HideBanner here leave unchanged.
    bool IsBannerActive() override { return _isBannerActive; }
    void RepositionBanner(Ads::BannerPosition p) override
    {
        log_->push_back(network_ + ".RepositionBanner(" + std::string(Ads::ToString(p)) + ")");
    }

private:
    std::string network_;
    CallLog log_;
};

class FakeMRec final : public Ads::MRecAdUnit
{
public:
    FakeMRec(std::string network, CallLog log) : network_(std::move(network)), log_(std::move(log)) {}
    void Initialize(std::string id) override { adUnitId = std::move(id); }
    // Like the banner query, asking while there is none logs a load each time.
    bool HasMRec() override
    {
        if (!hasMrec) LoadMRec();
        return hasMrec;
    }
    void ShowMRec() override { log_->push_back(network_ + ".ShowMRec"); }
    void HideMRec() override { log_->push_back(network_ + ".HideMRec"); }
    void LoadMRec() override { log_->push_back(network_ + ".LoadMRec"); }
    void DestroyMRec() override { log_->push_back(network_ + ".DestroyMRec"); }
    void RepositionMRec(Ads::MRecPosition p) override
    {
        log_->push_back(network_ + ".RepositionMRec(" + std::string(Ads::ToString(p)) + ")");
    }

private:
    std::string network_;
    CallLog log_;
};

/// A network SDK that reports ready when the test says so.
class FakeNetwork final : public Ads::IAdNetworkService
{
public:
    // Ignores the key and only stores the callback, so the network stays unready until the test
    // calls ready.
    void Initialize(std::string, std::function<void()> onInitialized) override { ready = std::move(onInitialized); }
    std::function<void()> ready;
};

/// One network of fake units, ids for every format unless `formats` says otherwise.
struct FakeNetworkUnits
{
    // Name and log must stay declared above the units: members are initialized in declaration
    // order, and the units' initializers read both.
    std::string name;
    CallLog log;
    std::shared_ptr<FakeInterstitial> interstitial = std::make_shared<FakeInterstitial>(name, log);
    std::shared_ptr<FakeRewarded> rewarded = std::make_shared<FakeRewarded>(name, log);
    std::shared_ptr<FakeAppOpen> appOpen = std::make_shared<FakeAppOpen>(name, log);
    std::shared_ptr<FakeBanner> banner = std::make_shared<FakeBanner>(name, log);
    std::shared_ptr<FakeMRec> mrec = std::make_shared<FakeMRec>(name, log);
    // Takes no log, so starting the network leaves no entry there.
    std::shared_ptr<FakeNetwork> service = std::make_shared<FakeNetwork>();

    FakeNetworkUnits(std::string networkName, CallLog callLog) : name(std::move(networkName)), log(std::move(callLog)) {}

    // Passes in all five units whatever formats holds; only the ids are limited, so a format left
    // out has a unit without an id. Ids are the network name, a dash and the format's text, and
    // the key for "MAX" is "MAX-key". A second call would give another controller over the same
    // units.
    std::shared_ptr<Ads::AdNetworkController> Controller(std::vector<Ads::AdFormat> formats) const
    {
        using Info = Monetization::Runtime::Configurations::AdNetworkInfo;
        std::vector<Info::AdUnitIdInfo> ids;
        for (auto format : formats) ids.emplace_back(format, name + "-" + std::string(Ads::ToString(format)));
        return std::make_shared<Ads::AdNetworkController>(
            std::vector<std::shared_ptr<Ads::AdUnit>>{interstitial, rewarded, appOpen, banner, mrec}, service,
            Info(name + "-key", std::move(ids)));
    }
};

inline const std::vector<Ads::AdFormat> kAllFormats{Ads::AdFormat::Interstitial, Ads::AdFormat::Rewarded,
                                                     Ads::AdFormat::AppOpen, Ads::AdFormat::Banner,
                                                     Ads::AdFormat::MRec};

/// The ads manager set up with two fake networks ("MAX" and "AdMob"); each becomes ready
/// when `Ready` is called for it.
struct TwoNetworks
{
    // Only a reference, so the AdsApp must outlive this object.
    AdsApp& ads;
    // Has to precede max and admob, whose initializers copy this pointer; declared later, it would
    // be read before it was built.
    CallLog log = std::make_shared<std::vector<std::string>>();
    FakeNetworkUnits max{"MAX", log};
    FakeNetworkUnits admob{"AdMob", log};

    // The builder is set before Initialize, and the clock runs after it. On return neither network
    // has been reported ready.
    explicit TwoNetworks(AdsApp& app, std::vector<Ads::AdFormat> maxFormats = kAllFormats,
                         std::vector<Ads::AdFormat> admobFormats = kAllFormats)
        : ads(app)
    {
        // The format lists are captured by value because the builder can run after the
        // constructor's parameters are gone. MAX comes first in the list it returns.
        Ads::AdsManager::SetNetworkBuilder([this, maxFormats, admobFormats](const auto&) {
            return std::vector<std::shared_ptr<Ads::AdNetworkController>>{max.Controller(maxFormats),
                                                                          admob.Controller(admobFormats)};
        });
        Ads::AdsManager::Initialize();
        ads.SetUpAds();
    }
    /// Reports the network ready and runs the frame that hands its units their ids.
    void Ready(FakeNetworkUnits& network)
    {
        // Needs the service to have been initialized during set-up, as ready is empty before that.
        network.service->ready();
        ads.app.Step();
    }
    // Each network gets its own frame, so MAX's units are served before AdMob reports.
    void BothReady()
    {
        Ready(max);
        Ready(admob);
    }
};

} // namespace AdsTest
