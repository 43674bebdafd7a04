#pragma once

#include "platform/partners/MaxSdk.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Sandbox {

/// Our simulated MAX SDK, for now its event tracking, MREC placement and privacy flags:
/// every call goes to the partner journal as sdk "MAX" ("trackEvent", "updateMRecPosition",
/// "setDoNotSell", "setHasUserConsent"). Any thread.
class SandboxMaxSdk final : public Partners::IMaxSdk
{
public:
    void TrackEvent(std::string_view name, const std::map<std::string, std::string>& parameters) override;
    void UpdateMRecPosition(std::string_view adUnitId, Partners::MaxAdViewPosition position) override;
    void SetDoNotSell(bool doNotSell) override;
    void SetHasUserConsent(bool hasUserConsent) override;

    // The ad formats arrive with the sandbox's ad delivery; until then nothing loads.
    void SetTestDeviceAdvertisingIdentifiers(std::vector<std::string>) override {}
    void SetInvokeEventsOnMainThread(bool) override {}
    void SetVerboseLogging(bool) override {}
    void InitializeSdk() override {}
    bool IsInitialized() override { return false; }
    void LoadAd(Partners::MaxAdFormat, std::string_view) override {}
    bool IsAdReady(Partners::MaxAdFormat, std::string_view) override { return false; }
    void ShowAd(Partners::MaxAdFormat, std::string_view, std::string_view, std::string_view) override {}
    void CreateAdView(Partners::MaxAdFormat, std::string_view, Partners::MaxAdViewPosition) override {}
    void SetBannerWidth(std::string_view, float) override {}
    void SetAdViewExtraParameter(Partners::MaxAdFormat, std::string_view, std::string_view, std::string_view) override {}
    void LoadAdView(Partners::MaxAdFormat, std::string_view) override {}
    void ShowAdView(Partners::MaxAdFormat, std::string_view) override {}
    void HideAdView(Partners::MaxAdFormat, std::string_view) override {}
    void DestroyAdView(Partners::MaxAdFormat, std::string_view) override {}
    void UpdateAdViewPosition(Partners::MaxAdFormat, std::string_view, Partners::MaxAdViewPosition) override {}
    void StartAdViewAutoRefresh(Partners::MaxAdFormat, std::string_view) override {}
    void StopAdViewAutoRefresh(Partners::MaxAdFormat, std::string_view) override {}

    /// Where the MREC of `adUnitId` was last placed; empty when it never was.
    std::optional<Partners::MaxAdViewPosition> MRecPosition(std::string_view adUnitId) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Partners::MaxAdViewPosition, std::less<>> mrecPositions_;
};

} // namespace Sandbox
