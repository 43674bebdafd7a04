/*
 * Applies a backdrop profile to the scene's camera, global fog settings and background particles.
 * The scene's instance remembers the last applied profile in currentProfile and applies it again
 * whenever it is enabled. Applying first removes what was spawned before, so backdrops do not pile
 * up.
 */
#include "game/core/EnvironmentManager.h"

#include "game/core/SceneInstance.h"
#include "platform/engine/Application.h"

EnvironmentManager* EnvironmentManager::Instance()
{
    return SceneInstance<EnvironmentManager>::Get();
}

void EnvironmentManager::Awake()
{
    SceneInstance<EnvironmentManager>::Set(this, true);
}

void EnvironmentManager::OnDestroy()
{
    SceneInstance<EnvironmentManager>::Clear(this);
}

void EnvironmentManager::OnEnable()
{
    if (currentProfile) {
        // ApplyEnvironment assigns its argument to currentProfile, so it gets a copy rather than a
        // pointer into the field being overwritten.
        EnvironmentProfile profile = *currentProfile;
        ApplyEnvironment(&profile);
    }
}

void EnvironmentManager::ApplyEnvironment(const EnvironmentProfile* profile)
{
    if (!profile) return;
    currentProfile = *profile;

    Engine::Camera* camera = targetCamera ? targetCamera.Get() : Engine::Camera::main();
    if (camera) camera->clearFlags = Engine::CameraClearFlags::SolidColor;

    auto& render = Engine::RenderSettings::Get();
    render.fog = profile->enableFog;
    render.fogMode = profile->fogMode;
    render.fogColor = profile->fogColor;
    render.fogStartDistance = profile->fogStartValue;
    render.fogEndDistance = profile->fogEndValue;
    render.fogDensity = profile->fogDensity;

    auto& world = Engine::CurrentWorld();
    // Cleared before the new profile's particles are considered, so a profile without any leaves
    // the backdrop empty.
    if (spawnedEnvironment) world.Destroy(spawnedEnvironment.Get());
    spawnedEnvironment.Reset();
    if (spawnedParticles) world.Destroy(&spawnedParticles->gameObject());
    spawnedParticles.Reset();
    if (profile->bgParticles) {
        Engine::GameObject* parent = environmentParent ? environmentParent.Get() : &gameObject();
        Engine::GameObject& spawned = Engine::Instantiate(*profile->bgParticles, parent);
        spawnedParticles = spawned.GetComponent<Engine::ParticleSystem>();
        if (spawnedParticles) spawnedParticles->Play();
    }
}
