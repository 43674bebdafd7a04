#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentList.h"
#include "platform/engine/Math.h"
#include "platform/engine/ScopedTick.h"

#include <string>

namespace Engine {

/// A particle effect, modelled by its timeline: it plays for `duration` seconds of game
/// time (unscaled with `useUnscaledTime`), then stops unless `looping`; particles it
/// emitted linger `startLifetime` seconds after it stops, or until cleared. With
/// `playOnAwake` it plays from the start each time it becomes active and enabled;
/// deactivating it stops and clears it.
class ParticleSystem : public Component
{
public:
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    bool useUnscaledTime = false;

    ParticleSystem() = default;
    /// A copy (made by Instantiate) has the settings but has not played.
    ParticleSystem(const ParticleSystem& other)
        : Component(other), duration(other.duration), looping(other.looping), playOnAwake(other.playOnAwake),
          startLifetime(other.startLifetime), useUnscaledTime(other.useUnscaledTime)
    {}

    /// Starts from the beginning, unless already playing.
    void Play();
    /// Stops emitting; what was emitted lingers.
    void Stop();
    /// Removes what was emitted; a playing system goes on emitting.
    void Clear();
    bool isPlaying() const { return playing_; }
    /// Playing, or particles still visible.
    bool IsAlive() const { return playing_ || lingerLeft_ > 0; }
    /// Seconds into the current cycle.
    float time() const { return static_cast<float>(time_); }

    /// One frame of `seconds` on its clock, by the particle system runner.
    void Advance(double seconds);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double time_ = 0;
    double lingerLeft_ = 0;
};

/// Runs every particle system once a frame, after Update and routines.
class ParticleSystems
{
public:
    ParticleSystems();
    static ParticleSystems& Get();
    void Register(ParticleSystem& system) { systems_.Add(system); }

private:
    void Tick();
    ComponentList<ParticleSystem> systems_;
    ScopedTick tick_;
};

enum class FogMode
{
    Linear,
    Exponential,
    ExponentialSquared
};

/// The scene-wide look the window draws with: fog, sky and ambient light. Process-wide;
/// values stay until changed.
struct RenderSettings
{
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    FogMode fogMode = FogMode::ExponentialSquared;
    /// The skybox material's name; empty for none.
    std::string skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};

    static RenderSettings& Get();
};

/// What a camera paints before drawing: the sky, a flat colour, only depth, or nothing.
enum class CameraClearFlags
{
    Skybox,
    SolidColor,
    Depth,
    Nothing
};

/// A view into the scene, from its object's position and angles.
class Camera : public Component
{
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    float fieldOfView = 60;
    float depth = 0;

    /// The first active and enabled camera tagged "MainCamera" (in creation order), else
    /// the first active and enabled camera; null when there is none.
    static Camera* main();
};

} // namespace Engine
