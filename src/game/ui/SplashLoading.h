#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"

#include <memory>
#include <string>

/// The splash scene's loader: once the privacy policy is accepted it starts GameAnalytics
/// (once per process) and fills its bar in `loadingDuration` game seconds, then loads
/// "Gameplay". It also loads the saved game, so the level scene finds the record in.
class DummySplashLoading : public Engine::Component
{
public:
    Engine::Ref<Engine::Image> fillImage;
    float loadingDuration = 2.0f;

    /// Runs once the policy is accepted (at once on a later launch).
    void LoadSplash();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Routine Loading();
    Engine::SubscriptionId acceptedSubscription_ = 0;
};

/// An overlay that fills its slider in small steps each time it is shown, then raises
/// `OnLoadingComplete`.
class LoadingScreen : public Engine::Component
{
public:
    Engine::Ref<Engine::Slider> fillBarSlider;
    Engine::Event<> OnLoadingComplete;

    /// For buttons wired in the scene.
    void LoadScene(const std::string& sceneName);

protected:
    void OnEnable() override;

private:
    Engine::Routine Fill();
};

/// Loads the next scene of the build order in the background and shows its progress
/// smoothly, switching scenes once the bar is full.
class SmoothLoader : public Engine::Component
{
public:
    std::shared_ptr<Engine::AsyncOperation> loadOperation;
    Engine::Ref<Engine::Slider> progressBar;
    Engine::Ref<Engine::Image> progressImage;
    Engine::Ref<Engine::Text> m_LoadingText;
    float currentValue = 0;
    float targetValue = 0;
    /// The most the shown progress may move per second.
    float progressAnimationMultiplier = 0.5f;

protected:
    void Start() override;
    void Update() override;
};

/// A frame-rate label that lives for the whole run; sets the frame-rate target once,
/// shortly after it starts.
class FPSDisplay : public Engine::Component
{
public:
    static constexpr float kFrameRateDelay = 1.5f;
    static constexpr int kTargetFrameRate = 60;

    Engine::Ref<Engine::Text> fpsText;
    float deltaTime = 0;

    /// The live label, or null.
    static FPSDisplay* instance();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // What the label shows now: formatting the same rate again each frame is most of a frame's cost.
    Engine::Ref<Engine::Text> shownOn_;
    float shownRate_ = 0;
};

/// Loads the scene at build index 1 when it starts.
class LOADER : public Engine::Component
{
protected:
    void Start() override;
};
