/*
 * Moves the game from one scene to the next behind progress bars, and keeps a frame-rate label
 * alive across them. DummySplashLoading loads the record in Awake, waits for the policy event and
 * then runs a bar driven purely by time, whereas SmoothLoader follows a real background load.
 * LoadingScreen also fills by time, but ends by raising an event instead of loading. The analytics
 * flag and the live FPSDisplay sit in the application's context, so they outlast the components
 * that use them.
 */
#include "game/ui/SplashLoading.h"

#include "game/core/GameConstants.h"
#include "monetization/sdk/MonetizationServices.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Partners.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace {

/// What happens once per process however often the splash is shown.
struct SplashOnce
{
    bool gameAnalyticsStarted = false;
};

struct FpsSlot
{
    Engine::Ref<FPSDisplay> instance;
};

Engine::Application& App()
{
    return Engine::Application::Current();
}

// The tolerance grows with the value; near 1 it is about one millionth, so 0.9999 does not pass.
bool ApproximatelyOne(float value)
{
    const float tolerance =
        std::max(1e-6f * std::max(1.0f, std::fabs(value)), 8 * std::numeric_limits<float>::denorm_min());
    return std::fabs(value - 1.0f) < tolerance;
}

} // namespace

void DummySplashLoading::Awake()
{
    // The level scene picks its level from the record: it must be in before "Gameplay".
    GameConstants::LoadData();
}

void DummySplashLoading::OnEnable()
{
    Engine::Ref<DummySplashLoading> self(this);
    acceptedSubscription_ = MonetizationServices::SDK::OnPolicyAccepted([self] {
        if (self) self->LoadSplash();
    });
}

void DummySplashLoading::OnDisable()
{
    MonetizationServices::SDK::RemoveOnPolicyAccepted(acceptedSubscription_);
    acceptedSubscription_ = 0;
}

void DummySplashLoading::LoadSplash()
{
    // Started before the early return below, so a reloaded splash still gets its bar.
    StartRoutine(Loading());
    // A reloaded splash fills its bar again; GameAnalytics and its impression feed start
    // once, or every impression would be reported twice.
    auto& once = App().Context<SplashOnce>();
    if (once.gameAnalyticsStarted) return;
    once.gameAnalyticsStarted = true;
    auto& gameAnalytics = Partners::Get<Partners::IGameAnalytics>();
    gameAnalytics.Initialize();
    gameAnalytics.SetCustomDimension01("unknown");
    gameAnalytics.SubscribeMaxImpressions();
}

Engine::Routine DummySplashLoading::Loading()
{
    float timer = 0;
    // A zero or negative duration falls back to one second, which keeps the division below valid.
    const float duration = loadingDuration > 0 ? loadingDuration : 1.0f;
    while (true) {
        // `timer` is a fraction of the duration, not seconds: at 3 seconds, a frame of 0.3 adds
        // 0.1.
        timer += App().Time().deltaTime() / duration;
        if (fillImage) fillImage->SetFillAmount(timer);
        co_await Engine::NextFrame{};
        // Tested after the wait, so the full bar is set one frame before the scene changes.
        if (timer >= 1) {
            App().Scenes().LoadScene("Gameplay");
            co_return;
        }
    }
}

void LoadingScreen::LoadScene(const std::string& sceneName)
{
    App().Scenes().LoadScene(sceneName);
}

void LoadingScreen::OnEnable()
{
    StartRoutine(Fill());
}

Engine::Routine LoadingScreen::Fill()
{
    co_await Engine::WaitForSeconds{0.25f};
    // The slider is tested again after every wait, since it may go away in between. With no slider
    // the loop is skipped, but the event is still raised.
    while (fillBarSlider && fillBarSlider->value() < 0.98f) {
        fillBarSlider->SetValue(fillBarSlider->value() + 0.01f);
        co_await Engine::WaitForSeconds{0.01f};
    }
    if (fillBarSlider) fillBarSlider->SetValue(fillBarSlider->value() + 1);
    co_await Engine::WaitForSeconds{1};
    OnLoadingComplete.Raise();
}

void SmoothLoader::Start()
{
    currentValue = targetValue = 0;
    if (progressBar) progressBar->SetValue(0);
    if (progressImage) progressImage->SetFillAmount(0);
    auto& scenes = App().Scenes();
    const auto* active = scenes.GetActiveScene();
    // With no active scene the build order starts at 0. An empty name means there is nothing to
    // load, and Update then does nothing.
    const std::string next = scenes.NameOf(active ? active->buildIndex + 1 : 0);
    loadOperation = next.empty() ? nullptr : scenes.LoadSceneAsync(next);
    // Held back so that a quick load cannot switch scenes before the bar has filled.
    if (loadOperation) loadOperation->allowSceneActivation = false;
}

void SmoothLoader::Update()
{
    if (!loadOperation) return;
    // A held-back load stops reporting at 0.9.
    targetValue = std::min(loadOperation->progress() / 0.9f, 1.0f);
    const float step = progressAnimationMultiplier * App().Time().deltaTime();
    // Lands on the target once it is within one step, so the bar neither overshoots nor hovers
    // around it. At the default 0.5 per second, 0 to 1 takes at least two seconds.
    currentValue = std::fabs(targetValue - currentValue) <= step
                       ? targetValue
                       : currentValue + (targetValue > currentValue ? step : -step);
    if (progressBar) progressBar->SetValue(currentValue);
    if (progressImage) progressImage->SetFillAmount(currentValue);
    if (m_LoadingText) {
        const float shown = progressBar ? progressBar->value() : currentValue;
        // The cast truncates, so 0.999 still reads 99%.
        m_LoadingText->text = fmt::format("{}%", static_cast<int>(shown * 100));
    }
    if (ApproximatelyOne(currentValue)) loadOperation->allowSceneActivation = true;
}

FPSDisplay* FPSDisplay::instance()
{
    return App().Context<FpsSlot>().instance.Get();
}

void FPSDisplay::Awake()
{
    auto& slot = App().Context<FpsSlot>();
    // BuildSplashScene creates a label every time, so a reloaded splash brings a second one; the
    // first stays and the newcomer destroys itself.
    if (slot.instance && slot.instance.Get() != this) {
        Engine::Destroy(&gameObject());
        return;
    }
    slot.instance = this;
    Engine::KeepAcrossScenes(gameObject());
}

void FPSDisplay::Start()
{
    Invoke("SetFrameRate", kFrameRateDelay, [] {
        auto& screen = Engine::Screen::Get();
        screen.vSyncCount = 0;
        screen.targetFrameRate = kTargetFrameRate;
    });
}

void FPSDisplay::Update()
{
    // Moves a tenth of the way to the newest frame time: 0.020 followed by a frame of 0.030 gives
    // 0.021. Unscaled time keeps slow motion out of the reading.
    deltaTime += (App().Time().unscaledDeltaTime() - deltaTime) * 0.1f;
    if (!fpsText || deltaTime <= 0) return;
    const float rate = 1.0f / deltaTime;
    // A different label is written even at an unchanged rate, as it does not show the text yet.
    if (shownOn_ && shownOn_ == fpsText && rate == shownRate_) return;
    fpsText->text = fmt::format("FPS: {:.1f}", rate);
    shownOn_ = fpsText;
    shownRate_ = rate;
}

void FPSDisplay::OnDestroy()
{
    auto& slot = App().Context<FpsSlot>();
    // A discarded duplicate also gets here and must not clear the slot of the live label.
    if (slot.instance.Get() == this) slot.instance = nullptr;
}

void LOADER::Start()
{
    App().Scenes().LoadScene(1);
}
