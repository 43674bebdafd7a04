#pragma once

#include "monetization/sdk/GenericSingletonClass.h"
#include "platform/engine/Audio.h"

/// The process-wide sound holder that the level flow and the contestants play through.
class SoundsManager : public GenericSingletonClass<SoundsManager>
{
public:
    Engine::Ref<Engine::AudioSource> audiosource;
    Engine::Ref<Engine::AudioSource> bgMusic;
    Engine::AudioClip winClip;
    Engine::AudioClip failClip;
    Engine::AudioClip battleEndClip;

    /// The live manager, or null when there is none (unlike Instance, creates nothing).
    static SoundsManager* InstanceIfAlive() { return Engine::FindFirst<SoundsManager>(true); }

    void Start() override;

    void StartBgMusic();
    void StopBgMusic();
    void PlayOneShot(const Engine::AudioClip& clip);
};
