/*
 * Chooses which network serves an ad and when one may appear. Initialize schedules SetUp, which
 * builds the networks, configures their units and starts them; until then the network list is
 * empty and show calls find nothing. Show calls walk the list in order and take the first ready
 * network with an ad. Two deadlines hold back interstitials and app-open ads, and showing or
 * closing one full-screen ad pushes them on. Banners and MRECs instead keep a wanted status, which
 * HideAllBanners saves and ResumeAllBanners restores.
 */
#include "monetization/ads/AdsManager.h"

#include "monetization/ads/GameAdHooks.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/remote/RemoteConfigManager.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/InternetPanelManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/MonetizationConstants.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/engine/Application.h"
#include "platform/engine/Platform.h"

#include <algorithm>
#include <fmt/format.h>

namespace Monetization::Runtime::Ads {

using Logger::Message;
using Logger::Tag;

std::vector<std::shared_ptr<AdNetworkController>> DefaultAdNetworks(const Configurations::AdUnitsConfiguration& config);

// The manager's methods are static, so everything they remember between calls is kept here and
// reached through Current().
struct AdsManager::State
{
    bool IsInitialized = false;
    bool TestAds = false;
    bool BannerStatus = false;
    bool MRecStatus = false;
    // The two WasActive flags hold wishes saved by HideAllBanners until ResumeAllBanners consumes
    // them.
    bool BannerWasActive = false;
    bool MRecWasActive = false;
    // True once the first interstitial since SetUp has been reported to analytics.
    bool flag = false;
    std::vector<std::shared_ptr<AdNetworkController>> adNetworks;
    // A moment on the RealNow clock, not a duration: interstitials are held back until the clock
    // has passed it.
    double InterstitialTimer = 0;
    // A moment on the GameNow clock. Starting at 10, it blocks app-open ads until game time
    // exceeds 10, unless an extension moves it first.
    double AppOpenTimer = 10;
    int NextAppOpenDelay = 10;
    Configurations::AdUnitsConfiguration configuration;
    NetworkBuilder builder;
};

AdsManager::State& AdsManager::Current()
{
    return Engine::Application::Current().Context<State>();
}

namespace {

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// Interstitial deadlines are set and compared on this clock, app-open deadlines on GameNow; mixing
// the two would make the comparison meaningless.
double RealNow()
{
    return Engine::Application::Current().Time().realtime();
}

double GameNow()
{
    return Engine::Application::Current().Time().time();
}

/// The usable unit of type T of a network; null (logged by the lookup) when it has none.
template <class T>
T* Usable(const std::shared_ptr<AdNetworkController>& network)
{
    // A null network gives null without a warning. A unit whose id is missing or empty counts as
    // absent, so this finds nothing in a network that has not handed out its ids.
    return network ? network->GetAdType<T>() : nullptr;
}

} // namespace

void AdsManager::Initialize()
{
    auto& state = Current();
    if (state.IsInitialized) {
        Message::LogWarning(Tag::SDK, "Ads already initialized.");
        return;
    }
    // Set before the delayed SetUp runs, so a second call during the wait cannot schedule another
    // one. A true value therefore does not mean that the networks exist or are ready.
    state.IsInitialized = true;
    // The game's flag and tracker state belong to the main thread; create them here, before
    // any SDK thread reads them.
    (void)GameAdHooks::CanShowMaxInter();
    state.configuration = Configurations::AdUnitsConfiguration::Load();
    Utilities::DelayedActionManager::Add([] { SetUp(); }, 2, "Initializing Ads");
}

void AdsManager::SetUp()
{
    auto& state = Current();
    state.flag = false;
    state.TestAds = state.configuration.TestAds;
    // Working on a copy keeps the test ids out of the stored configuration. They replace the AdMob
    // section; the AppLovin section stays as loaded.
    auto configuration = state.configuration;
    if (state.TestAds) configuration.Admob = Sdk::MonetizationConstants::GetAdmobTestAds();
    state.adNetworks = state.builder ? state.builder(configuration) : DefaultAdNetworks(configuration);
    // Positions and the show-on-load flag go to the units before any network starts, because a
    // start may lead to a load that needs them.
    SetBannersPosition(configuration.BannerSettings);
    ShowAppOpenOnLoad(configuration.ShowAppopenOnLoad);
    // A copy: a network's start may call back into the manager.
    const auto networks = state.adNetworks;
    for (const auto& network : networks)
        if (network) network->Initialize();
    // Gives the first interstitial a full delay counted from set-up.
    ExtendInterstitialTime();
}

bool AdsManager::IsInitialized() { return Current().IsInitialized; }
void AdsManager::SetIsInitialized(bool value) { Current().IsInitialized = value; }
// Clears the flag alone: networks, timers and banner wishes stay. A later Initialize then runs
// again, and its SetUp replaces the network list.
void AdsManager::Dispose() { Current().IsInitialized = false; }
bool AdsManager::TestAds() { return Current().TestAds; }
bool AdsManager::BannerStatus() { return Current().BannerStatus; }
bool AdsManager::MRecStatus() { return Current().MRecStatus; }

// Takes effect at the next SetUp; networks already built are kept. An empty builder selects
// DefaultAdNetworks.
void AdsManager::SetNetworkBuilder(NetworkBuilder builder)
{
    Current().builder = std::move(builder);
}

// The reference is to the live list, which SetUp replaces. Copy it before making calls that could
// lead there.
const std::vector<std::shared_ptr<AdNetworkController>>& AdsManager::Networks()
{
    return Current().adNetworks;
}

// Casts the units directly instead of using the lookup, since at set-up they have no ids and the
// lookup would skip them.
void AdsManager::SetBannersPosition(const Configurations::BannerInfo& info)
{
    for (const auto& network : Current().adNetworks) {
        if (!network) continue;
        for (const auto& unit : network->adUnits) {
            if (auto* banner = dynamic_cast<BannerAdUnit*>(unit.get())) banner->SetBannerPosition(info);
            if (auto* mrec = dynamic_cast<MRecAdUnit*>(unit.get())) mrec->SetMRecPosition(info);
        }
    }
}

// Interstitials

void AdsManager::ExtendInterstitialTime()
{
    // At real time 100 with a delay of 30 the deadline is 130, and the strict comparison still
    // refuses at exactly 130.
    Current().InterstitialTimer = RealNow() + Remote::RemoteConfigManager::Configuration().NextInterstitialDelay;
}

void AdsManager::ResetInterstitialTime()
{
    // A deadline of 0 has passed as soon as the real clock is above zero, so the next interstitial
    // need not wait.
    Current().InterstitialTimer = 0;
}

bool AdsManager::ReadyForNextInterstitial()
{
    const double timer = Current().InterstitialTimer;
    const bool ready = RealNow() > timer;
    // The clamp shapes the log line, not the answer: a passed deadline prints 0.00 and one 1500
    // away prints 1000.00.
    const double left = std::clamp(timer - RealNow(), 0.0, 1000.0);
    Message::Log(Tag::SDK, fmt::format("ReadyForNextInterstitial : {}, TimeLeft : {:.2f}", TrueFalse(ready), left));
    return RealNow() > Current().InterstitialTimer;
}

bool AdsManager::HasInterstitial()
{
    // The timer comes first, so a loaded ad still answers false during the delay. The units are
    // asked with doRequest false here, while ShowInterstitial passes true.
    if (!ReadyForNextInterstitial()) return false;
    // The copied list shares ownership of the controllers, which keeps them and their units alive
    // even if a callback replaces the manager's list.
    const auto networks = Current().adNetworks;
    for (const auto& network : networks) {
        if (!network || !network->IsInitialized()) continue;
        if (auto* unit = Usable<IntersitialAdUnit>(network); unit && unit->HasInterstitial(false)) return true;
    }
    return false;
}

void AdsManager::ShowInterstitial(std::string_view placementName, std::function<void()> onAdClosed)
{
    // Runs the caller's action first and then restarts both delays, so they count from the close
    // and not from the show. The test is needed because calling an empty std::function throws.
    auto closeAction = [onAdClosed = std::move(onAdClosed)] {
        if (onAdClosed) onAdClosed();
        ExtendInterstitialTime();
        // The grace period set at the show may have run out while the ad was up; the
        // foreground notice that follows a close must not bring an app-open ad.
        ExtendAppOpenTime();
    };
    // When the delay is still running, or no ad is found below, the method returns without running
    // onAdClosed. A caller must not rely on it to continue the game.
    if (!ReadyForNextInterstitial()) return;
    const auto networks = Current().adNetworks;
    IntersitialAdUnit* chosen = nullptr;
    std::size_t chosenIndex = 0;
    for (std::size_t i = 0; i < networks.size() && !chosen; ++i) {
        if (!networks[i] || !networks[i]->IsInitialized()) continue;
        // While the game keeps MAX out, AdMob stands in at every index; it must itself be
        // ready, or the swap would reach a network that cannot serve.
        auto network = networks[i];
        // With MAX kept out and the list {MAX, AdMob}, index 0 already resolves to AdMob. The size
        // test guards networks[1]; a single network is used as it is.
        if (!GameAdHooks::CanShowMaxInter() && networks.size() > 1) network = networks[1];
        if (!network || !network->IsInitialized()) continue;
        auto* unit = Usable<IntersitialAdUnit>(network);
        if (unit && unit->HasInterstitial(true)) {
            chosen = unit;
            // Records the position in the walk, so AdMob standing in at index 0 is recorded as 0.
            chosenIndex = i;
        }
    }
    if (!chosen) return;
    auto& state = Current();
    // Limits the event to one per SetUp, which clears the flag.
    if (!state.flag) {
        state.flag = true;
        Analytics::AnalyticsParameters parameters = Analytics::AnalyticsParameters::object();
        parameters["FirstInterstitialNetworkIndex"] = std::to_string(chosenIndex);
        Analytics::AnalyticsManager::SendEvent("Extras", parameters);
    }
    // Done before the show, so that the app-open delay is already running when the ad takes over
    // the screen.
    ExtendAppOpenTime();
    chosen->ShowInterstitial(std::string(placementName), std::move(closeAction));
}

// Rewarded

bool AdsManager::HasRewardedAd()
{
    // No interstitial or app-open delay applies to rewarded ads; a ready network with an ad is
    // enough.
    const auto networks = Current().adNetworks;
    for (const auto& network : networks) {
        if (!network || !network->IsInitialized()) continue;
        if (auto* unit = Usable<RewardedAdUnit>(network); unit && unit->HasRewarded(false)) return true;
    }
    return false;
}

void AdsManager::ShowRewarded(std::string_view placementName, std::function<void()> UserReward)
{
    // Both toast exits, this one and the one after the loop, leave UserReward unrun.
    if (!Internet::InternetPanelManager::InternetAvailable()) {
        Utilities::MobileToast::Show("Sorry, No Internet Connection!", true);
        return;
    }
    const auto networks = Current().adNetworks;
    for (const auto& network : networks) {
        if (!network || !network->IsInitialized()) continue;
        auto* unit = Usable<RewardedAdUnit>(network);
        if (!unit || !unit->HasRewarded(true)) continue;
        // Moving out of the parameter inside the loop works because this pass ends in a return; a
        // further pass would find it empty.
        std::function<void()> reward = std::move(UserReward);
        if (Remote::RemoteConfigManager::Configuration().DelayInterstitialOnRewardedAd) {
            // The interstitial delay restarts when the unit runs the reward, after the caller's
            // own action. If the reward is not run, the interstitial deadline stays where it was.
            reward = [inner = std::move(reward)] {
                if (inner) inner();
                ExtendInterstitialTime();
            };
        }
        ExtendAppOpenTime();
        unit->ShowRewarded(std::string(placementName), std::move(reward));
        return;
    }
    Utilities::MobileToast::Show("Video Ad not Available!", false);
}

// App-open

void AdsManager::ExtendAppOpenTime()
{
    auto& state = Current();
    // At game time 25 with the delay of 10 the deadline becomes 35.
    state.AppOpenTimer = GameNow() + state.NextAppOpenDelay;
}

void AdsManager::ShowAppOpen()
{
    // Consent is tested before the timer and the networks, so without it no unit is even asked for
    // an ad.
    if (!MonetizationPreferences::HasUserConsent_UMP.Get()) {
        Message::LogWarning(Tag::SDK, "Cannot show appopen ad because user consent is not received!");
        return;
    }
    auto& state = Current();
    const double now = GameNow();
    // For the log alone: with a deadline of 35 and game time 28.5 it prints 6.50. The decision
    // uses the unclamped values.
    const double left = std::clamp(state.AppOpenTimer - now, 0.0, static_cast<double>(state.NextAppOpenDelay));
    const bool ready = now > state.AppOpenTimer;
    Message::Log(Tag::SDK, fmt::format("AppOpen Left: {:.2f}s, isReady: {}", left, TrueFalse(ready)));
    if (!ready) return;
    const auto networks = state.adNetworks;
    for (const auto& network : networks) {
        if (!network || !network->IsInitialized()) continue;
        auto* unit = Usable<AppOpenAdUnit>(network);
        if (!unit || !unit->HasAppOpen(true)) continue;
        unit->ShowAppOpen("on_app_pause");
        ExtendAppOpenTime();
        return;
    }
}

void AdsManager::ShowAppOpenOnLoad(bool value)
{
    if (Engine::Platform::Get().isEditor()) return;
    // Switching on needs consent and a session count other than 1. Switching off skips both tests,
    // so false still reaches the units.
    if (value && (!MonetizationPreferences::HasUserConsent_UMP.Get() || MonetizationPreferences::SessionCount.Get() == 1))
        return;
    Message::Log(Tag::SDK, fmt::format("ShowAppOpenOnLoad : {}", TrueFalse(value)));
    const auto networks = Current().adNetworks;
    for (const auto& network : networks) {
        if (!network) continue;
        // Reaches units of networks that are not ready yet, because SetUp calls this before
        // starting them.
        for (const auto& unit : network->adUnits)
            if (auto* appOpen = dynamic_cast<AppOpenAdUnit*>(unit.get())) appOpen->ShowAppopenOnLoad(value);
    }
}

// Banner and MREC

void AdsManager::ShowBanner()
{
    // Records the wish before looking for a banner, so BannerStatus stays true even when no
    // network can serve one now.
    Current().BannerStatus = true;
    Message::Log(Tag::SDK, fmt::format("BannerStatus = {}", TrueFalse(true)));
    const auto networks = Current().adNetworks;
    // The list's size stands for "none found", as no valid index can equal it.
    std::size_t chosen = networks.size();
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (!networks[i] || !networks[i]->IsInitialized()) continue;
        auto* unit = Usable<BannerAdUnit>(networks[i]);
        if (unit && unit->HasBanner()) {
            chosen = i;
            break;
        }
    }
    // With nothing to show, the other networks' banners are left as they are.
    if (chosen == networks.size()) return;
    // The others are hidden before the chosen one is shown, so two networks' banners do not
    // overlap. Usable also copes with null entries here.
    for (std::size_t i = 0; i < networks.size(); ++i)
        if (i != chosen)
            if (auto* other = Usable<BannerAdUnit>(networks[i])) other->HideBanner();
    Usable<BannerAdUnit>(networks[chosen])->ShowBanner();
}

void AdsManager::HideBanner()
{
    // The wish is withdrawn even if no network is ready to hide anything.
    Current().BannerStatus = false;
    Message::LogWarning(Tag::SDK, "HideBanner, Status = false");
    const auto networks = Current().adNetworks;
    for (const auto& network : networks)
        if (network && network->IsInitialized())
            if (auto* unit = Usable<BannerAdUnit>(network)) unit->HideBanner();
}

void AdsManager::DestroyBanner()
{
    Current().BannerStatus = false;
    Message::LogWarning(Tag::SDK, "DestroyBanner, Status = false");
    const auto networks = Current().adNetworks;
    for (const auto& network : networks)
        if (network && network->IsInitialized())
            if (auto* unit = Usable<BannerAdUnit>(network)) unit->DestroyBanner();
}

// Tests no ready flag, but the lookup still passes over units without an id.
void AdsManager::RepositionBanner(BannerPosition newPosition)
{
    const auto networks = Current().adNetworks;
    for (const auto& network : networks)
        if (auto* unit = Usable<BannerAdUnit>(network)) unit->RepositionBanner(newPosition);
}

void AdsManager::ShowMRec()
{
    // Follows the same steps as ShowBanner with its own status, so a banner and an MREC can be
    // wanted together.
    Current().MRecStatus = true;
    Message::Log(Tag::SDK, fmt::format("MRecStatus = {}", TrueFalse(true)));
    const auto networks = Current().adNetworks;
    std::size_t chosen = networks.size();
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (!networks[i] || !networks[i]->IsInitialized()) continue;
        auto* unit = Usable<MRecAdUnit>(networks[i]);
        if (unit && unit->HasMRec()) {
            chosen = i;
            break;
        }
    }
    if (chosen == networks.size()) return;
    for (std::size_t i = 0; i < networks.size(); ++i)
        if (i != chosen)
            if (auto* other = Usable<MRecAdUnit>(networks[i])) other->HideMRec();
    Usable<MRecAdUnit>(networks[chosen])->ShowMRec();
}

void AdsManager::HideMRec()
{
    Current().MRecStatus = false;
    Message::LogWarning(Tag::SDK, "MRecStatus, Status = false");
    const auto networks = Current().adNetworks;
    for (const auto& network : networks)
        if (network && network->IsInitialized())
            if (auto* unit = Usable<MRecAdUnit>(network)) unit->HideMRec();
}

void AdsManager::DestroyMRec()
{
    Current().MRecStatus = false;
    Message::LogWarning(Tag::SDK, "DestroyMRec, Status = false");
    const auto networks = Current().adNetworks;
    for (const auto& network : networks)
        if (network && network->IsInitialized())
            if (auto* unit = Usable<MRecAdUnit>(network)) unit->DestroyMRec();
}

void AdsManager::RepositionMRec(MRecPosition newPosition)
{
    const auto networks = Current().adNetworks;
    for (const auto& network : networks)
        if (auto* unit = Usable<MRecAdUnit>(network)) unit->RepositionMRec(newPosition);
}

void AdsManager::HideAllBanners()
{
    auto& state = Current();
    // Both statuses are read first because HideBanner and HideMRec clear them.
    const bool banner = state.BannerStatus;
    const bool mrec = state.MRecStatus;
    // A wish saved by an earlier hide that was not resumed yet is kept: a second full-screen
    // ad or the consent form must not overwrite it with the hidden state.
    state.BannerWasActive = state.BannerWasActive || banner;
    // After a first hide the saved wish is true and the status false; a second hide computes true
    // || false and keeps the wish.
    state.MRecWasActive = state.MRecWasActive || mrec;
    if (banner) HideBanner();
    if (mrec) HideMRec();
}

void AdsManager::ResumeAllBanners()
{
    // The wishes are copied to locals so they can be cleared before the show calls. After two
    // hides in a row, one resume brings the banners back and a second does nothing.
    auto& state = Current();
    const bool banner = state.BannerWasActive;
    const bool mrec = state.MRecWasActive;
    // Consumed: a full-screen ad that failed, or a second resume, must not bring back what
    // the game has since hidden, and the next hide saves the wish it finds.
    state.BannerWasActive = false;
    state.MRecWasActive = false;
    if (banner) ShowBanner();
    if (mrec) ShowMRec();
}

} // namespace Monetization::Runtime::Ads
