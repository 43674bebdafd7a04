#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"

/// The developer's test panel: each button drives the ads manager, the connectivity panel
/// or a toast directly.
class TestAds : public Engine::Component
{
public:
    Engine::Ref<Engine::Text> RewardCounter;
    int rewardCount = 0;

    void ShowInterstitial();
    void ShowRewarded();
    void ShowAppOpen();
    void BannerShow();
    void BannerHide();
    void BannerDestroy();
    void MrecShow();
    void MrecHide();
    void MrecDestroy();
    void ShowPrivacyPolicy() {}
    void ReloadScene();
    void ShowIfNoInternetAvailable();
    void ShowShortToastMessage();
    void ShowLongToastMessage();
};
