#include "game/core/SoundsManager.h"

#include "game/core/GameConstants.h"

void SoundsManager::Start()
{
    if (audiosource) audiosource = gameObject().GetComponent<Engine::AudioSource>();
}

void SoundsManager::StartBgMusic()
{
    if (bgMusic) bgMusic->Play();
}

void SoundsManager::StopBgMusic()
{
    if (bgMusic) bgMusic->Stop();
}

void SoundsManager::PlayOneShot(const Engine::AudioClip& clip)
{
    if (audiosource) audiosource->PlayOneShot(clip);
}
