#include "platform/engine/Audio.h"

#include "platform/engine/Application.h"

#include <cmath>

namespace Engine {

// ---- AudioSource -------------------------------------------------------------------------

void AudioSource::Awake()
{
    AudioSystem::Get().Register(*this);
}

void AudioSource::OnEnable()
{
    if (playOnAwake && clip.IsValid()) Play();
}

void AudioSource::OnDisable()
{
    playing_ = false;
    oneShotsLeft_.clear();
}

bool AudioSource::CanPlay(const AudioClip& c, const char* what) const
{
    if (!c.IsValid()) {
        Debug::LogWarningFormat("AudioSource on '{}': {} without a clip; set a clip first",
                                gameObject().name(), what);
        return false;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarningFormat("AudioSource on '{}': cannot play a source that is not active and enabled",
                                gameObject().name());
        return false;
    }
    return true;
}

void AudioSource::Play()
{
    if (!CanPlay(clip, "Play")) return;
    playing_ = true;
    position_ = 0;
    AudioSystem::Get().Record(*this, clip, volume, false);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale)
{
    if (!CanPlay(oneShot, "PlayOneShot")) return;
    oneShotsLeft_.push_back(oneShot.length);
    AudioSystem::Get().Record(*this, oneShot, volume * volumeScale, true);
}

void AudioSource::Stop()
{
    playing_ = false;
    position_ = 0;
    oneShotsLeft_.clear();
}

void AudioSource::Advance(double realSeconds)
{
    const double played = realSeconds * std::abs(pitch);
    for (auto& left : oneShotsLeft_)
        left -= played;
    std::erase_if(oneShotsLeft_, [](double left) { return left <= 0; });
    if (!playing_) return;
    position_ += played;
    const double length = clip.length;
    if (position_ < length) return;
    if (loop && length > 0) {
        position_ = std::fmod(position_, length);
    } else if (!loop) {
        playing_ = false;
        position_ = 0;
    }
}

// ---- AudioSystem -------------------------------------------------------------------------

AudioSystem::AudioSystem() : tick_(Application::Phase::AfterUpdate, [this] { Tick(); })
{}

AudioSystem& AudioSystem::Get()
{
    return Application::Current().Context<AudioSystem>();
}

void AudioSystem::Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot)
{
    const Clock& clock = Application::Current().Time();
    plays_.push_back({source.gameObject().name(), clip.name, clock.time(), clock.frameCount(), volume,
                      oneShot, source.mute});
    if (plays_.size() > kKeptPlays) plays_.pop_front();
}

void AudioSystem::Tick()
{
    if (paused_) return;
    const double dt = Application::Current().Time().unscaledDeltaTimeExact();
    sources_.ForEach([&](AudioSource& s) {
        // A silent source has nothing to advance; asked first, as it is cheaper than the hierarchy.
        if (s.isPlaying() && s.isActiveAndEnabled()) s.Advance(dt);
    });
}

// ---- AudioMixer --------------------------------------------------------------------------

AudioMixer::AudioMixer(std::string name, const std::vector<std::string>& exposedParameters)
    : name_(std::move(name))
{
    for (auto& p : exposedParameters)
        parameters_.emplace(p, 0.0f);
}

bool AudioMixer::SetFloat(std::string_view parameter, float value)
{
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) return false;
    it->second = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const
{
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) return false;
    value = it->second;
    return true;
}

} // namespace Engine
