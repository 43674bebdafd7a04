/*
 * Checks particle playback timing and the choice of the main camera, without drawing anything. The
 * particle tests use frames of a tenth of a second, so frame counts convert directly into effect
 * time.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Rendering.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
Application::Options TenthSecondFrames()
{
    Application::Options options;
    options.step = 0.1;
    return options;
}

ParticleSystem& MakeParticles(float duration, bool looping)
{
    // The object is active, so the effect is already playing when AddComponent returns; the
    // settings below are applied to a running effect.
    auto& p = CreateGameObject("fx").AddComponent<ParticleSystem>();
    p.duration = duration;
    p.looping = looping;
    p.startLifetime = 0.5f;
    return p;
}
} // namespace

TEST(Particles, AOneShotEffectStopsAfterItsDurationInGameTime)
{
    Application app(TenthSecondFrames());
    ParticleSystem& once = MakeParticles(1, false);
    ParticleSystem& loop = MakeParticles(1, true);
    EXPECT_TRUE(once.isPlaying()) << "plays on awake";
    SetTimeScale(0.5f);
    // At half speed 19 frames make 0.95 of game time, just short of the duration of 1. Two more
    // reach 1.05, and another 11 reach 1.6, past the 0.5 lifetime of the last particles.
    app.RunFrames(19);
    EXPECT_TRUE(once.isPlaying());
    app.RunFrames(2);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(once.IsAlive()) << "its particles linger";
    EXPECT_TRUE(loop.isPlaying());
    app.RunFrames(11);
    EXPECT_FALSE(once.IsAlive());
    EXPECT_TRUE(loop.isPlaying());
}

TEST(Particles, StopClearAndDeactivation)
{
    Application app(TenthSecondFrames());
    ParticleSystem& p = MakeParticles(1, true);
    app.RunFrames(3);
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.IsAlive());
    p.Clear();
    EXPECT_FALSE(p.IsAlive());

    p.Play();
    app.RunFrames(3);
    p.Play(); // already playing: carries on
    // Three frames since the restart: Play after Stop began again from zero, and the second Play
    // did not reset the time.
    EXPECT_NEAR(p.time(), 0.3f, 1e-5f);
    p.gameObject().SetActive(false);
    EXPECT_FALSE(p.IsAlive());
    p.playOnAwake = false;
    p.gameObject().SetActive(true);
    EXPECT_FALSE(p.isPlaying());
}

TEST(Particles, InstantiatedCopiesPlayFromTheStart)
{
    Application app(TenthSecondFrames());
    ParticleSystem& original = MakeParticles(1, false);
    app.RunFrames(5);
    ParticleSystem* copy = Instantiate(original.gameObject()).GetComponent<ParticleSystem>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isPlaying());
    // The original is half a second in, but its playback time is not carried over.
    EXPECT_EQ(copy->time(), 0);
    copy->playOnAwake = false;
    ParticleSystem* quiet = Instantiate(copy->gameObject()).GetComponent<ParticleSystem>();
    EXPECT_FALSE(quiet->isPlaying());
}

TEST(Camera, MainIsTheFirstTaggedActiveCameraElseTheFirstActiveOne)
{
    Application app;
    EXPECT_EQ(Camera::main(), nullptr);
    auto& plain = CreateGameObject("plain").AddComponent<Camera>();
    auto& tagged = CreateGameObject("tagged").AddComponent<Camera>();
    tagged.gameObject().tag = Camera::kMainCameraTag;
    auto& second = CreateGameObject("second tagged").AddComponent<Camera>();
    second.gameObject().tag = Camera::kMainCameraTag;
    EXPECT_EQ(Camera::main(), &tagged);
    // The tagged cameras drop out one by one, first through a disabled component and then through
    // an inactive object, until the untagged one is left.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    second.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &plain);
}
