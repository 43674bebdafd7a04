#include "monetization/sdk/MonetizationServices.h"

#include "monetization/analytics/AnalyticsJson.h"
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/sdk/InternetPanelManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationInitializeOnLoad.h"
#include "monetization/consent/PrivacyPolicyPanel.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Platform.h"

namespace {
using AdsManager = Monetization::Runtime::Ads::AdsManager;
using AnalyticsManager = Monetization::Runtime::Analytics::AnalyticsManager;
using Monetization::Runtime::Logger::Message;
using Monetization::Runtime::Logger::Tag;
} // namespace

void MonetizationServices::Ads::ShowBanner() { AdsManager::ShowBanner(); }
void MonetizationServices::Ads::HideBanner() { AdsManager::HideBanner(); }
void MonetizationServices::Ads::DestroyBanner() { AdsManager::DestroyBanner(); }
void MonetizationServices::Ads::ShowMRec() { AdsManager::ShowMRec(); }
void MonetizationServices::Ads::HideMRec() { AdsManager::HideMRec(); }
void MonetizationServices::Ads::DestroyMRec() { AdsManager::DestroyMRec(); }
void MonetizationServices::Ads::RepositionBanner(BannerPosition newPosition) { AdsManager::RepositionBanner(newPosition); }
void MonetizationServices::Ads::RepositionMRec(MRecPosition newPosition) { AdsManager::RepositionMRec(newPosition); }
bool MonetizationServices::Ads::HasInterstitial() { return AdsManager::HasInterstitial(); }
void MonetizationServices::Ads::ShowInterstitial(std::string_view placementName, std::function<void()> onAdClose)
{
    AdsManager::ShowInterstitial(placementName, std::move(onAdClose));
}
void MonetizationServices::Ads::ExtendInterstitialTime() { AdsManager::ExtendInterstitialTime(); }
void MonetizationServices::Ads::ResetInterstitialTime() { AdsManager::ResetInterstitialTime(); }
bool MonetizationServices::Ads::HasRewarded() { return AdsManager::HasRewardedAd(); }
void MonetizationServices::Ads::ShowRewarded(std::function<void()> onRewarded, std::string_view placementName)
{
    AdsManager::ShowRewarded(placementName, std::move(onRewarded));
}
void MonetizationServices::Ads::ExtendAppOpenTime() { AdsManager::ExtendAppOpenTime(); }

void MonetizationServices::Analytics::SendEvent(std::string_view eventName) { AnalyticsManager::SendEvent(eventName); }
void MonetizationServices::Analytics::SendEvent(std::string_view eventName, const Parameters& parameters)
{
    AnalyticsManager::SendEvent(eventName, parameters);
}
void MonetizationServices::Analytics::SendAppMetricaEvent(std::string_view eventName,
                                                          std::span<const std::string> parameters)
{
    if (parameters.empty()) {
        Message::LogWarning(Tag::SDK, fmt::format("SendAppMetricaEvent({}): no parameters; not sent", eventName));
        return;
    }
    // Built as a value, not as text, so a quote or backslash in a word stays in that word.
    AnalyticsManager::SendEvent(eventName, Monetization::Runtime::Analytics::NestedParameters(parameters));
}

void MonetizationServices::Dispatcher::Add(std::function<void()> action)
{
    Monetization::Runtime::Utilities::ThreadDispatcher::Enqueue(std::move(action));
}

bool MonetizationServices::Internet::IsAvaialble()
{
    return Monetization::Runtime::Internet::InternetPanelManager::InternetAvailable();
}
void MonetizationServices::Internet::ShowPanelIfRequired()
{
    Monetization::Runtime::Internet::InternetPanelManager::ShowIfNoInternetAvailable();
}

MonetizationServices::Remote::FetchCompleteEvent& MonetizationServices::Remote::OnFetchComplete()
{
    return Monetization::Runtime::Remote::RemoteConfigManager::OnFetchComplete();
}
void MonetizationServices::Remote::AddOrUpdateValue(const std::string& key, RemoteDefault value)
{
    Monetization::Runtime::Remote::RemoteConfigManager::AddOrUpdateValue(key, std::move(value));
}

Engine::SubscriptionId MonetizationServices::SDK::OnPolicyAccepted(std::function<void()> handler)
{
    return Monetization::Runtime::Consent::PrivacyPolicyPanel::AddOnPolicyAccepted(std::move(handler));
}
void MonetizationServices::SDK::RemoveOnPolicyAccepted(Engine::SubscriptionId id)
{
    Monetization::Runtime::Consent::PrivacyPolicyPanel::RemoveOnPolicyAccepted(id);
}
void MonetizationServices::SDK::Initialize() { Monetization::Runtime::Sdk::MonetizationInitializeOnLoad::Initialize(); }
void MonetizationServices::SDK::VisitPrivacyPolicy()
{
    Monetization::Runtime::Sdk::MonetizationInitializeOnLoad::VisitPrivacyPolicy();
}
