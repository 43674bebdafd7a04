#include "game/tuning/MyAdsManager.h"

#include "game/core/GameConstants.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/partners/Partners.h"

namespace {
struct InterstitialFlags
{
    bool canShowMaxInter = true;
    bool isMaxItration = true;
};
InterstitialFlags& Flags()
{
    return Engine::Application::Current().Context<InterstitialFlags>();
}

/// Whether the ads SDK has an interstitial ready; none until the SDK is wired in.
bool HasInterstitial()
{
    return false;
}
} // namespace

bool& MyAdsManager::canShowMaxInter()
{
    return Flags().canShowMaxInter;
}
bool& MyAdsManager::isMaxItration()
{
    return Flags().isMaxItration;
}

MyAdsManager* MyAdsManager::InstanceIfAlive()
{
    return Engine::FindFirst<MyAdsManager>() ? Instance() : nullptr;
}

void MyAdsManager::Awake()
{
    GenericSingletonClass<MyAdsManager>::Awake();
    if (IsDuplicate()) return;
    GameConstants::LoadData();
}

void MyAdsManager::OnEnable()
{
    mrecAdsUnit = kMrecAdUnitId;
}

void MyAdsManager::ShowBanner()
{
    Engine::Debug::Log("[MyAdsManager] ShowBanner: no ads SDK yet");
}

void MyAdsManager::HideBanner()
{
    Engine::Debug::Log("[MyAdsManager] HideBanner: no ads SDK yet");
}

void MyAdsManager::ShowInterstitial()
{
    if (HasInterstitial() && AdbreakPanel) AdbreakPanel->SetActive(true);
    // Asked for in every case: the SDK applies its own pacing and may show nothing.
    Invoke("ShowDelayedInter", kAdBreakSeconds, [this] { ShowDelayedInter(); });
}

void MyAdsManager::ShowDelayedInter()
{
    Engine::Debug::Log("[MyAdsManager] ShowDelayedInter: no ads SDK yet");
}

void MyAdsManager::ShowRewardedAd(std::function<void()> m_RewardRecieved)
{
    // No video can be watched yet, so the reward never comes.
    (void)m_RewardRecieved;
    Engine::Debug::Log("[MyAdsManager] ShowRewardedAd: no ads SDK yet");
}

void MyAdsManager::ShowMrec()
{
    Engine::Debug::Log("[MyAdsManager] ShowMrec: no ads SDK yet");
}

void MyAdsManager::HideMrec()
{
    Engine::Debug::Log("[MyAdsManager] HideMrec: no ads SDK yet");
}

void MyAdsManager::UpdateMrecPos(Partners::MaxAdViewPosition pos)
{
    Partners::Get<Partners::IMaxSdk>().UpdateMRecPosition(mrecAdsUnit, pos);
}
