#pragma once

#include "platform/engine/Application.h"
#include "platform/engine/Event.h"
#include "platform/partners/Partners.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Partners {

/// Where MAX places an ad view (banner or MREC) on the screen.
enum class MaxAdViewPosition
{
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

inline std::string_view ToString(MaxAdViewPosition position)
{
    switch (position) {
    case MaxAdViewPosition::TopLeft:
        return "TopLeft";
    case MaxAdViewPosition::TopCenter:
        return "TopCenter";
    case MaxAdViewPosition::TopRight:
        return "TopRight";
    case MaxAdViewPosition::Centered:
        return "Centered";
    case MaxAdViewPosition::CenterLeft:
        return "CenterLeft";
    case MaxAdViewPosition::CenterRight:
        return "CenterRight";
    case MaxAdViewPosition::BottomLeft:
        return "BottomLeft";
    case MaxAdViewPosition::BottomCenter:
        return "BottomCenter";
    case MaxAdViewPosition::BottomRight:
        return "BottomRight";
    }
    return "Unknown";
}

/// The ad formats MAX serves; each has its own set of events on `IMaxSdk`.
enum class MaxAdFormat
{
    Interstitial,
    Rewarded,
    AppOpen,
    Banner,
    MRec,
};
inline constexpr std::size_t kMaxAdFormatCount = 5;

inline std::string_view ToString(MaxAdFormat format)
{
    switch (format) {
    case MaxAdFormat::Interstitial:
        return "Interstitial";
    case MaxAdFormat::Rewarded:
        return "Rewarded";
    case MaxAdFormat::AppOpen:
        return "AppOpen";
    case MaxAdFormat::Banner:
        return "Banner";
    case MaxAdFormat::MRec:
        return "MRec";
    }
    return "Unknown";
}

/// What MAX reports once its start has finished.
struct MaxSdkConfiguration
{
    bool isSuccessfullyInitialized = false;
    /// Two-letter country of the device, empty when MAX could not tell.
    std::string countryCode;
    /// True when this device is registered as a test device (only test ads are served).
    bool isTestModeEnabled = false;
};

/// One ad as MAX describes it in its callbacks. `revenue` is in USD for one impression;
/// `revenuePrecision` is "exact", "publisher_defined", "estimated" or "undefined".
struct MaxAdInfo
{
    std::string adUnitIdentifier;
    std::string format;
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    std::string revenuePrecision;
    double revenue = 0;
};

/// MAX's error: `code` is one of MAX's error codes (MaxErrorCode: 204 no fill, -1009 no network, ...).
struct MaxErrorInfo
{
    int code = 0;
    std::string message;
};

/// MAX's well-known error codes.
namespace MaxErrorCode {
inline constexpr int kNoFill = 204;
inline constexpr int kAdLoadFailed = -5001;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kFullscreenAdAlreadyShowing = -23;
inline constexpr int kFullscreenAdNotReady = -24;
inline constexpr int kAdDisplayFailed = -4205;
inline constexpr int kDontKeepActivitiesEnabled = -5602;
inline constexpr int kUnspecified = -1;
} // namespace MaxErrorCode

struct MaxReward
{
    std::string label;
    int amount = 0;
};

/// The callbacks of one ad format. Each carries the ad unit id first. MAX raises them on
/// its own thread (see `SetInvokeEventsOnMainThread`), so handlers must not touch game
/// state directly. `receivedReward` fires for rewarded ads only.
struct MaxAdEvents
{
    Engine::ThreadSafeEvent<const std::string&, const MaxAdInfo&> loaded;
    Engine::ThreadSafeEvent<const std::string&, const MaxErrorInfo&> loadFailed;
    Engine::ThreadSafeEvent<const std::string&, const MaxAdInfo&> displayed;
    Engine::ThreadSafeEvent<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> displayFailed;
    Engine::ThreadSafeEvent<const std::string&, const MaxAdInfo&> hidden;
    Engine::ThreadSafeEvent<const std::string&, const MaxAdInfo&> clicked;
    Engine::ThreadSafeEvent<const std::string&, const MaxAdInfo&> revenuePaid;
    Engine::ThreadSafeEvent<const std::string&, const MaxReward&, const MaxAdInfo&> receivedReward;
};

/// The MAX ad mediation SDK: event tracking, privacy flags, the SDK's start and the five ad
/// formats. Calls come from the main thread (TrackEvent and the privacy flags from any
/// thread); events are raised on MAX's own thread.
class IMaxSdk
{
public:
    virtual ~IMaxSdk() = default;

    static IMaxSdk& Null();

    /// MAX's event tracking: an event name with its parameters (possibly none).
    virtual void TrackEvent(std::string_view name, const std::map<std::string, std::string>& parameters) = 0;
    /// Moves the MREC of `adUnitId` to `position` (the same as UpdateAdViewPosition for MRec).
    virtual void UpdateMRecPosition(std::string_view adUnitId, MaxAdViewPosition position) = 0;
    /// The privacy flags MAX passes to its networks.
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetHasUserConsent(bool hasUserConsent) = 0;

    // Start-up. Settings take effect when made before InitializeSdk.
    virtual void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string> advertisingIds) = 0;
    /// False: events arrive on MAX's own thread (what the adapters ask for).
    virtual void SetInvokeEventsOnMainThread(bool onMainThread) = 0;
    virtual void SetVerboseLogging(bool enabled) = 0;
    /// Starts the SDK; `sdkInitialized` fires once when done.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() = 0;

    // Full-screen formats: Interstitial, Rewarded, AppOpen.
    virtual void LoadAd(MaxAdFormat format, std::string_view adUnitId) = 0;
    virtual bool IsAdReady(MaxAdFormat format, std::string_view adUnitId) = 0;
    virtual void ShowAd(MaxAdFormat format, std::string_view adUnitId, std::string_view placement,
                        std::string_view customData) = 0;

    // Ad views: Banner, MRec. A view is created once and then loaded, shown, hidden, moved.
    virtual void CreateAdView(MaxAdFormat format, std::string_view adUnitId, MaxAdViewPosition position) = 0;
    virtual void SetBannerWidth(std::string_view adUnitId, float width) = 0;
    virtual void SetAdViewExtraParameter(MaxAdFormat format, std::string_view adUnitId, std::string_view key,
                                         std::string_view value) = 0;
    virtual void LoadAdView(MaxAdFormat format, std::string_view adUnitId) = 0;
    virtual void ShowAdView(MaxAdFormat format, std::string_view adUnitId) = 0;
    virtual void HideAdView(MaxAdFormat format, std::string_view adUnitId) = 0;
    virtual void DestroyAdView(MaxAdFormat format, std::string_view adUnitId) = 0;
    virtual void UpdateAdViewPosition(MaxAdFormat format, std::string_view adUnitId, MaxAdViewPosition position) = 0;
    virtual void StartAdViewAutoRefresh(MaxAdFormat format, std::string_view adUnitId) = 0;
    virtual void StopAdViewAutoRefresh(MaxAdFormat format, std::string_view adUnitId) = 0;

    Engine::ThreadSafeEvent<const MaxSdkConfiguration&> sdkInitialized;

    /// The callbacks of `format`.
    MaxAdEvents& Events(MaxAdFormat format) { return events_[static_cast<std::size_t>(format)]; }

private:
    std::array<MaxAdEvents, kMaxAdFormatCount> events_;
};

class NullMaxSdk final : public IMaxSdk
{
public:
    void TrackEvent(std::string_view, const std::map<std::string, std::string>&) override {}
    void UpdateMRecPosition(std::string_view, MaxAdViewPosition) override {}
    void SetDoNotSell(bool) override {}
    void SetHasUserConsent(bool) override {}
    void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string>) override {}
    void SetInvokeEventsOnMainThread(bool) override {}
    void SetVerboseLogging(bool) override {}
    void InitializeSdk() override {}
    bool IsInitialized() override { return false; }
    void LoadAd(MaxAdFormat, std::string_view) override {}
    bool IsAdReady(MaxAdFormat, std::string_view) override { return false; }
    void ShowAd(MaxAdFormat, std::string_view, std::string_view, std::string_view) override {}
    void CreateAdView(MaxAdFormat, std::string_view, MaxAdViewPosition) override {}
    void SetBannerWidth(std::string_view, float) override {}
    void SetAdViewExtraParameter(MaxAdFormat, std::string_view, std::string_view, std::string_view) override {}
    void LoadAdView(MaxAdFormat, std::string_view) override {}
    void ShowAdView(MaxAdFormat, std::string_view) override {}
    void HideAdView(MaxAdFormat, std::string_view) override {}
    void DestroyAdView(MaxAdFormat, std::string_view) override {}
    void UpdateAdViewPosition(MaxAdFormat, std::string_view, MaxAdViewPosition) override {}
    void StartAdViewAutoRefresh(MaxAdFormat, std::string_view) override {}
    void StopAdViewAutoRefresh(MaxAdFormat, std::string_view) override {}
};

inline IMaxSdk& IMaxSdk::Null()
{
    // Per process context, so that subscriptions made to it do not outlive their Application.
    return Engine::Application::Current().Context<NullMaxSdk>();
}

} // namespace Partners
