#pragma once

#include "monetization/ads/AdTypes.h"
#include "monetization/sdk/AdUnitsConfiguration.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace Monetization::Runtime::Ads {

/// One format of one network. Every unit belongs to one controller and lives as long as the
/// ads manager; the manager and the controller call it on the main thread only.
class AdUnit
{
public:
    virtual ~AdUnit() = default;

    /// Receives the network's ad unit id for this format; each adapter decides whether to
    /// accept it.
    virtual void Initialize(std::string id) = 0;
    virtual AdFormat AdType() const = 0;

    bool IsAdUnitEmpty() const { return !adUnitId || adUnitId->empty(); }

    std::optional<std::string> adUnitId;
};

/// A text written on the main thread and read by reporting handlers on an SDK thread.
class SharedText
{
public:
    void Set(std::string value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    std::string Get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    std::string value_;
};

/// The caller's action of one full-screen show: it runs at most once, and a show that fails
/// or is replaced drops it. Main thread.
class ShowAction
{
public:
    /// A show has started with `action` (possibly empty).
    void Arm(std::function<void()> action)
    {
        action_ = std::move(action);
        open_ = true;
    }
    /// The ad is on screen (or about to be): no second show of this unit may start.
    bool IsOpen() const { return open_; }
    /// The ad has closed; the action stays for a reward reported after the close.
    void Close() { open_ = false; }
    /// The show failed: nothing will run.
    void Drop()
    {
        action_ = nullptr;
        open_ = false;
    }
    /// Runs the action once; false when there was none left.
    bool RunOnce()
    {
        if (!action_) return false;
        auto action = std::move(action_);
        action_ = nullptr;
        action();
        return true;
    }

private:
    std::function<void()> action_;
    bool open_ = false;
};

class AppOpenAdUnit : public AdUnit
{
public:
    AdFormat AdType() const override { return AdFormat::AppOpen; }

    virtual void LoadAppOpen() = 0;
    virtual void ShowAppOpen(std::string placementName) = 0;
    virtual bool HasAppOpen(bool doRequest) = 0;

    void ShowAppopenOnLoad(bool value) { showAppOpenOnLoad = value; }

    /// The placement of the ad being shown (read by the paid handler).
    SharedText placementName;
    bool isAppOpenVisible = false;
    bool showAppOpenOnLoad = false;
};

class BannerAdUnit : public AdUnit
{
public:
    AdFormat AdType() const override { return AdFormat::Banner; }

    void SetBannerPosition(const Configurations::BannerInfo& info) { bannerInfo = info; }

    virtual void LoadBanner() = 0;
    virtual bool HasBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual bool IsBannerActive() = 0;
    virtual void RepositionBanner(BannerPosition newPosition) = 0;

    bool isLoading = false;
    bool hasBanner = false;
    bool _isBannerActive = false;
    Configurations::BannerInfo bannerInfo;
};

/// Spelled so by the system.
class IntersitialAdUnit : public AdUnit
{
public:
    AdFormat AdType() const override { return AdFormat::Interstitial; }

    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial(std::string placementName, std::function<void()> onClosed) = 0;
    virtual bool HasInterstitial(bool doRequest) = 0;

    SharedText placementName;
    /// The close action of the current show.
    ShowAction onAdClosed;
};

class MRecAdUnit : public AdUnit
{
public:
    AdFormat AdType() const override { return AdFormat::MRec; }

    void SetMRecPosition(const Configurations::BannerInfo& info) { bannerInfo = info; }

    virtual bool HasMRec() = 0;
    virtual void ShowMRec() = 0;
    virtual void HideMRec() = 0;
    virtual void LoadMRec() = 0;
    virtual void DestroyMRec() = 0;
    virtual void RepositionMRec(MRecPosition newPosition) = 0;

    bool isLoading = false;
    bool hasMrec = false;
    Configurations::BannerInfo bannerInfo;
};

class RewardedAdUnit : public AdUnit
{
public:
    AdFormat AdType() const override { return AdFormat::Rewarded; }

    virtual void LoadRewarded() = 0;
    virtual void ShowRewarded(std::string placementName, std::function<void()> onRewardedCallback) = 0;
    virtual bool HasRewarded(bool doRequest) = 0;

    SharedText placementName;
    /// The reward of the current show: paid at most once, and never for a failed show.
    ShowAction onRewardComplete;
};

} // namespace Monetization::Runtime::Ads
