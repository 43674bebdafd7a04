#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

#include <string>

/// One backdrop: its geometry, sky and fog, and optional background particles.
struct EnvironmentSettings
{
    std::string settingName;
    Engine::Ref<Engine::GameObject> bgEnvironment;
    std::string skybox;
    Engine::Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartValue = 0;
    float fogEndValue = 300;
    float fogDensity = 0.01f;
    Engine::FogMode _fogMode = Engine::FogMode::Linear;
    Engine::Ref<Engine::ParticleSystem> bgParticals;
};
