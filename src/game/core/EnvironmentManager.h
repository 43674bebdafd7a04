#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

#include <optional>
#include <string>

/// A backdrop profile asset: fog and background particles applied when a scene is switched on.
struct EnvironmentProfile
{
    std::string settingName;
    bool enableFog = true;
    Engine::FogMode fogMode = Engine::FogMode::Linear;
    Engine::Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartValue = 0;
    float fogEndValue = 300;
    float fogDensity = 0.01f;
    /// Template of the background particles; its object must carry a ParticleSystem.
    Engine::Ref<Engine::GameObject> bgParticles;
};

/// Applies an environment profile: camera clearing, fog and background particles.
class EnvironmentManager : public Engine::Component
{
public:
    static EnvironmentManager* Instance();

    Engine::Ref<Engine::Camera> targetCamera;
    Engine::Ref<Engine::GameObject> environmentParent;
    std::optional<EnvironmentProfile> currentProfile;
    Engine::Ref<Engine::GameObject> spawnedEnvironment;
    Engine::Ref<Engine::ParticleSystem> spawnedParticles;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void ApplyEnvironment(const EnvironmentProfile* profile);
};
