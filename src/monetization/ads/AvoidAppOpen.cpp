/*
 * Polls for the first touch and then disarms the app-open ad that would show on load. The flag
 * lives in the application context, not in the component, so an instance created later sees the
 * touch too.
 */
#include "monetization/ads/AvoidAppOpen.h"

#include "monetization/ads/AdsManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"

namespace Monetization::Runtime::Ads {

namespace {
struct State
{
    bool flag = true;
};
} // namespace

bool& AvoidAppOpen::flag()
{
    return Engine::Application::Current().Context<State>().flag;
}

void AvoidAppOpen::Start()
{
    gameObject().SetActive(flag());
}

void AvoidAppOpen::Update()
{
    if (!flag() || Engine::Input::Get().touchCount() <= 0) return;
    flag() = false;
    gameObject().SetActive(false);
    AdsManager::ShowAppOpenOnLoad(false);
}

} // namespace Monetization::Runtime::Ads
