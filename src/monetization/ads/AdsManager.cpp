#include "monetization/ads/AdsManager.h"

#include "monetization/sdk/Message.h"
#include "platform/engine/Application.h"

namespace Monetization::Runtime::Ads {

using Logger::Message;
using Logger::Tag;

struct AdsManager::State
{
    bool initialized = false;
};

AdsManager::State& AdsManager::Current()
{
    return Engine::Application::Current().Context<State>();
}

namespace {
void NoNetworks(std::string_view call)
{
    Message::Log(Tag::SDK, fmt::format("AdsManager.{}: no ad network yet", call));
}
} // namespace

void AdsManager::Initialize()
{
    if (Current().initialized) {
        Message::LogWarning(Tag::SDK, "AdsManager.Initialize: already initialized");
        return;
    }
    Current().initialized = true;
    NoNetworks("Initialize");
}

bool AdsManager::IsInitialized()
{
    return Current().initialized;
}

void AdsManager::Dispose()
{
    Current().initialized = false;
}

void AdsManager::ShowBanner() { NoNetworks("ShowBanner"); }
void AdsManager::HideBanner() { NoNetworks("HideBanner"); }
void AdsManager::DestroyBanner() { NoNetworks("DestroyBanner"); }
void AdsManager::ShowMRec() { NoNetworks("ShowMRec"); }
void AdsManager::HideMRec() { NoNetworks("HideMRec"); }
void AdsManager::DestroyMRec() { NoNetworks("DestroyMRec"); }
void AdsManager::RepositionBanner(BannerPosition) { NoNetworks("RepositionBanner"); }
void AdsManager::RepositionMRec(MRecPosition) { NoNetworks("RepositionMRec"); }
bool AdsManager::HasInterstitial() { return false; }
void AdsManager::ShowInterstitial(std::string_view placementName, std::function<void()>)
{
    NoNetworks(fmt::format("ShowInterstitial({})", placementName));
}
void AdsManager::ExtendInterstitialTime() { NoNetworks("ExtendInterstitialTime"); }
void AdsManager::ResetInterstitialTime() { NoNetworks("ResetInterstitialTime"); }
bool AdsManager::HasRewardedAd() { return false; }
void AdsManager::ShowRewarded(std::string_view placementName, std::function<void()>)
{
    NoNetworks(fmt::format("ShowRewarded({})", placementName));
}
void AdsManager::ShowAppOpen() { NoNetworks("ShowAppOpen"); }
void AdsManager::ExtendAppOpenTime() { NoNetworks("ExtendAppOpenTime"); }

} // namespace Monetization::Runtime::Ads
