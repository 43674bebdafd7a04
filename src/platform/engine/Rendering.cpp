#include "platform/engine/Rendering.h"

#include "platform/engine/Application.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// ---- ParticleSystem ----------------------------------------------------------------------

void ParticleSystem::Awake()
{
    ParticleSystems::Get().Register(*this);
}

void ParticleSystem::OnEnable()
{
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable()
{
    playing_ = false;
    time_ = 0;
    lingerLeft_ = 0;
}

void ParticleSystem::Play()
{
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    lingerLeft_ = 0;
}

void ParticleSystem::Stop()
{
    if (!playing_) return;
    playing_ = false;
    lingerLeft_ = startLifetime;
}

void ParticleSystem::Clear()
{
    lingerLeft_ = 0;
}

void ParticleSystem::Advance(double seconds)
{
    if (!playing_) {
        lingerLeft_ = std::max(0.0, lingerLeft_ - seconds);
        return;
    }
    time_ += seconds;
    if (time_ < duration) return;
    if (looping) {
        if (duration > 0) time_ = std::fmod(time_, static_cast<double>(duration));
        return;
    }
    time_ = duration;
    Stop();
}

ParticleSystems::ParticleSystems() : tick_(Application::Phase::AfterUpdate, [this] { Tick(); })
{}

ParticleSystems& ParticleSystems::Get()
{
    return Application::Current().Context<ParticleSystems>();
}

void ParticleSystems::Tick()
{
    const Clock& clock = Application::Current().Time();
    // A dead system (not playing, nothing lingering) has nothing to advance while time runs
    // forward; asked first, as it is cheaper than the hierarchy.
    const bool forward = clock.deltaTimeExact() >= 0 && clock.unscaledDeltaTimeExact() >= 0;
    systems_.ForEach([&](ParticleSystem& s) {
        if ((s.IsAlive() || !forward) && s.isActiveAndEnabled())
            s.Advance(s.useUnscaledTime ? clock.unscaledDeltaTimeExact() : clock.deltaTimeExact());
    });
}

// ---- RenderSettings and Camera -----------------------------------------------------------

RenderSettings& RenderSettings::Get()
{
    return Application::Current().Context<RenderSettings>();
}

Camera* Camera::main()
{
    auto cameras = FindAll<Camera>();
    std::erase_if(cameras, [](Camera* c) { return !c->enabled(); });
    for (auto* c : cameras)
        if (c->gameObject().tag == kMainCameraTag) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

} // namespace Engine
