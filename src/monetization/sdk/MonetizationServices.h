#pragma once

#include "monetization/ads/AdsManager.h"
#include "monetization/analytics/IAnalyticsEventsService.h"
#include "monetization/remote/RemoteConfigManager.h"
#include "platform/engine/Event.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

/// The one door from the game into the monetization SDK. Each group forwards to the SDK
/// manager that owns the behaviour and keeps no state of its own. Main thread, except
/// `Dispatcher::Add`.
struct MonetizationServices
{
    struct Ads
    {
        using BannerPosition = Monetization::Runtime::Ads::BannerPosition;
        using MRecPosition = Monetization::Runtime::Ads::MRecPosition;

        static void ShowBanner();
        static void HideBanner();
        static void DestroyBanner();
        static void ShowMRec();
        static void HideMRec();
        static void DestroyMRec();
        static void RepositionBanner(BannerPosition newPosition);
        static void RepositionMRec(MRecPosition newPosition);
        static void ShowMrec() { ShowMRec(); }
        static void HideMrec() { HideMRec(); }
        static bool HasInterstitial();
        static void ShowInterstitial(std::string_view placementName, std::function<void()> onAdClose = {});
        static void ExtendInterstitialTime();
        static void ResetInterstitialTime();
        static bool HasRewarded();
        /// The callback comes first here; the ads manager takes the placement first.
        static void ShowRewarded(std::function<void()> onRewarded, std::string_view placementName);
        static void ExtendAppOpenTime();
    };

    struct Analytics
    {
        using Parameters = Monetization::Runtime::Analytics::AnalyticsParameters;

        static void SendEvent(std::string_view eventName);
        static void SendEvent(std::string_view eventName, const Parameters& parameters);
        /// The words nest: {w1: {w2: ... "wn"}}; one word gives {w1: ""}. Words are taken as
        /// they are (quotes and backslashes included). No words: ignored with a warning.
        static void SendAppMetricaEvent(std::string_view eventName, std::span<const std::string> parameters);
    };

    struct Dispatcher
    {
        /// Any thread: `action` runs on the main thread at the dispatcher's next tick.
        static void Add(std::function<void()> action);
    };

    struct Internet
    {
        /// True when the device reports any network reachability.
        static bool IsAvaialble();
        /// Shows the connectivity panel when offline.
        static void ShowPanelIfRequired();
    };

    struct Remote
    {
        using FetchCompleteEvent = Monetization::Runtime::Remote::BaseRemoteConfigService::FetchCompleteEvent;
        using RemoteDefault = Monetization::Runtime::Remote::RemoteDefault;

        static FetchCompleteEvent& OnFetchComplete();
        static void AddOrUpdateValue(const std::string& key, RemoteDefault value);
        template <class T> static T GetRemoteValue(const std::string& key)
        {
            return Monetization::Runtime::Remote::RemoteConfigManager::GetRemoteValue<T>(key).Value;
        }
    };

    struct SDK
    {
        /// Runs `handler` when the privacy policy is accepted; at once when it already was.
        static Engine::SubscriptionId OnPolicyAccepted(std::function<void()> handler);
        static void RemoveOnPolicyAccepted(Engine::SubscriptionId id);
        static void Initialize();
        static void VisitPrivacyPolicy();
    };
};
