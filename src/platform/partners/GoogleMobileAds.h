#pragma once

#include "platform/engine/Application.h"
#include "platform/engine/Event.h"
#include "platform/partners/Partners.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Partners {

struct AdmobRequestConfiguration
{
    bool tagForChildDirectedTreatment = false;
    bool tagForUnderAgeOfConsent = false;
};

/// One ad request; `extras` carries network extras such as "npa" -> "0"/"1".
struct AdmobAdRequest
{
    std::map<std::string, std::string> extras;
};

/// How sure AdMob is of a paid value.
enum class AdmobPrecision
{
    Unknown = 0,
    Estimated = 1,
    PublisherProvided = 2,
    Precise = 3,
};

/// The value of one paid impression: `valueMicros` is the amount times 1'000'000 in
/// `currencyCode`.
struct AdmobAdValue
{
    std::int64_t valueMicros = 0;
    std::string currencyCode;
    AdmobPrecision precision = AdmobPrecision::Unknown;
};

/// AdMob's error: `code` 0 internal error, 1 invalid request, 2 network error, 3 no fill;
/// full-screen show errors use their own codes (see AdmobErrorCode).
struct AdmobAdError
{
    int code = 0;
    std::string message;
};

namespace AdmobErrorCode {
inline constexpr int kInternalError = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetworkError = 2;
inline constexpr int kNoFill = 3;
// Show errors.
inline constexpr int kAdReused = 1;
inline constexpr int kAdNotReady = 2;
inline constexpr int kAppNotForeground = 3;
inline constexpr int kAnotherAdShowing = 4;
} // namespace AdmobErrorCode

struct AdmobReward
{
    std::string type;
    double amount = 0;
};

/// Per mediation adapter class name: whether it is ready.
struct AdmobInitializationStatus
{
    std::map<std::string, bool> adapterReady;
};

enum class AdmobAdPosition
{
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Center,
};

inline std::string_view ToString(AdmobAdPosition position)
{
    switch (position) {
    case AdmobAdPosition::Top:
        return "Top";
    case AdmobAdPosition::Bottom:
        return "Bottom";
    case AdmobAdPosition::TopLeft:
        return "TopLeft";
    case AdmobAdPosition::TopRight:
        return "TopRight";
    case AdmobAdPosition::BottomLeft:
        return "BottomLeft";
    case AdmobAdPosition::BottomRight:
        return "BottomRight";
    case AdmobAdPosition::Center:
        return "Center";
    }
    return "Unknown";
}

/// A banner size in density-independent pixels; `name` as AdMob prints it, e.g. "320x50".
struct AdmobAdSize
{
    int width = 0;
    int height = 0;
    std::string name;

    static AdmobAdSize Banner() { return {320, 50, "320x50"}; }
    static AdmobAdSize MediumRectangle() { return {300, 250, "300x250"}; }
};

/// The application state AdMob's app-state notifier reports.
enum class AdmobAppState
{
    Background,
    Foreground,
};

/// One loaded full-screen ad (interstitial, rewarded or app-open). Calls from the main
/// thread; its events are raised on the SDK's thread. An ad shows once.
class IAdmobFullScreenAd
{
public:
    virtual ~IAdmobFullScreenAd() = default;

    virtual bool CanShowAd() = 0;
    /// Interstitial and app-open.
    virtual void Show() = 0;
    /// Rewarded: `onEarned` runs on the SDK's thread when the user earned the reward.
    virtual void Show(std::function<void(const AdmobReward&)> onEarned) = 0;
    /// Releases the ad; no event fires after it.
    virtual void Destroy() = 0;
    /// The mediation adapter that served the ad (the network name of revenue records).
    virtual std::string MediationAdapterClassName() = 0;

    Engine::ThreadSafeEvent<const AdmobAdValue&> paid;
    Engine::ThreadSafeEvent<> opened;
    Engine::ThreadSafeEvent<> closed;
    Engine::ThreadSafeEvent<> clicked;
    Engine::ThreadSafeEvent<> impression;
    Engine::ThreadSafeEvent<const AdmobAdError&> failedToShow;
};

/// A banner or MREC view: created hidden-or-shown at a position, loaded with a request.
/// Calls from the main thread; events on the SDK's thread.
class IAdmobBannerView
{
public:
    virtual ~IAdmobBannerView() = default;

    virtual void LoadAd(const AdmobAdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Releases the view; no event fires after it (also for a load still under way).
    virtual void Destroy() = 0;
    virtual void SetPosition(AdmobAdPosition position) = 0;
    virtual std::string MediationAdapterClassName() = 0;

    Engine::ThreadSafeEvent<> loaded;
    Engine::ThreadSafeEvent<> clicked;
    Engine::ThreadSafeEvent<const AdmobAdError&> loadFailed;
    Engine::ThreadSafeEvent<const AdmobAdValue&> paid;
};

/// The result of a full-screen load, on the SDK's thread: an ad and no error, or no ad and
/// an error.
using AdmobLoadCallback =
    std::function<void(std::shared_ptr<IAdmobFullScreenAd> ad, std::optional<AdmobAdError> error)>;

/// The Google Mobile Ads SDK (AdMob). Calls come from the main thread; callbacks and
/// events arrive on the SDK's own thread (see SetRaiseAdEventsOnMainThread).
class IGoogleMobileAds
{
public:
    virtual ~IGoogleMobileAds() = default;

    /// The do-nothing SDK of the current process: loads never complete, no event fires.
    static IGoogleMobileAds& Null();

    virtual void SetRequestConfiguration(const AdmobRequestConfiguration& configuration) = 0;
    virtual void SetIOSAppPauseOnBackground(bool pause) = 0;
    /// False: ad events arrive on the SDK's own thread (what the adapters ask for).
    virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    /// Starts the SDK; `onComplete` runs once, on the SDK's thread.
    virtual void Initialize(std::function<void(const AdmobInitializationStatus&)> onComplete) = 0;

    virtual void LoadInterstitial(std::string_view adUnitId, const AdmobAdRequest& request,
                                  AdmobLoadCallback onLoaded) = 0;
    virtual void LoadRewarded(std::string_view adUnitId, const AdmobAdRequest& request,
                              AdmobLoadCallback onLoaded) = 0;
    virtual void LoadAppOpen(std::string_view adUnitId, const AdmobAdRequest& request,
                             AdmobLoadCallback onLoaded) = 0;

    /// The anchored adaptive banner size for `width` in the current orientation.
    virtual AdmobAdSize AnchoredAdaptiveBannerSize(int width) = 0;
    virtual std::shared_ptr<IAdmobBannerView> CreateBannerView(std::string_view adUnitId, AdmobAdSize size,
                                                               AdmobAdPosition position) = 0;
    /// The screen width in density-independent pixels.
    virtual int ScreenWidth() = 0;

    /// The app-state notifier: Background when the app loses focus or pauses, Foreground
    /// when it comes back. Raised on the SDK's thread.
    Engine::ThreadSafeEvent<AdmobAppState> appStateChanged;
};

class NullGoogleMobileAds final : public IGoogleMobileAds
{
public:
    void SetRequestConfiguration(const AdmobRequestConfiguration&) override {}
    void SetIOSAppPauseOnBackground(bool) override {}
    void SetRaiseAdEventsOnMainThread(bool) override {}
    void Initialize(std::function<void(const AdmobInitializationStatus&)>) override {}
    void LoadInterstitial(std::string_view, const AdmobAdRequest&, AdmobLoadCallback) override {}
    void LoadRewarded(std::string_view, const AdmobAdRequest&, AdmobLoadCallback) override {}
    void LoadAppOpen(std::string_view, const AdmobAdRequest&, AdmobLoadCallback) override {}
    AdmobAdSize AnchoredAdaptiveBannerSize(int width) override { return {width, 50, "Adaptive"}; }
    std::shared_ptr<IAdmobBannerView> CreateBannerView(std::string_view, AdmobAdSize, AdmobAdPosition) override
    {
        return std::make_shared<NullView>();
    }
    int ScreenWidth() override { return 360; }

private:
    class NullView final : public IAdmobBannerView
    {
    public:
        void LoadAd(const AdmobAdRequest&) override {}
        void Show() override {}
        void Hide() override {}
        void Destroy() override {}
        void SetPosition(AdmobAdPosition) override {}
        std::string MediationAdapterClassName() override { return {}; }
    };
};

inline IGoogleMobileAds& IGoogleMobileAds::Null()
{
    // Per process context, so that subscriptions made to it do not outlive their Application.
    return Engine::Application::Current().Context<NullGoogleMobileAds>();
}

} // namespace Partners
