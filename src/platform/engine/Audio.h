#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentList.h"
#include "platform/engine/ScopedTick.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A sound asset: its name and its length in seconds. A clip without a name is no clip.
struct AudioClip
{
    std::string name;
    float length = 0;

    bool IsValid() const { return !name.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

/// Plays clips. Playback runs on real time (the time scale does not slow sound), faster
/// or slower by `pitch`, and stands still while the audio system is paused. The main
/// clip plays until its length has passed, or until stopped when it loops; one-shots
/// play over it and count toward `isPlaying`. Deactivating the source stops it; with
/// `playOnAwake` it plays its clip each time it becomes active and enabled.
class AudioSource : public Component
{
public:
    AudioClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    AudioSource() = default;
    /// A copy (made by Instantiate) has the settings but is not playing.
    AudioSource(const AudioSource& other)
        : Component(other), clip(other.clip), volume(other.volume), pitch(other.pitch), loop(other.loop),
          mute(other.mute), playOnAwake(other.playOnAwake)
    {}

    /// Plays `clip` from its start (a source that is not active and enabled logs a warning instead).
    void Play();
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    /// Stops the main clip and every one-shot.
    void Stop();
    bool isPlaying() const { return playing_ || !oneShotsLeft_.empty(); }
    /// Seconds into the main clip.
    float time() const { return static_cast<float>(position_); }

    /// Playback of `realSeconds`, by the audio system.
    void Advance(double realSeconds);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool CanPlay(const AudioClip& clip, const char* what) const;
    bool playing_ = false;
    double position_ = 0;
    std::vector<double> oneShotsLeft_;
};

/// One sound that started, as the window and tests see it.
struct AudioPlay
{
    std::string source; // the source's scene object
    std::string clip;
    double time = 0; // game time
    std::int64_t frame = 0;
    float volume = 1; // source volume times the one-shot's scale
    bool oneShot = false;
    bool muted = false;
};

/// Advances every audio source each frame and records every sound that starts. While
/// paused (the listener pause), playback stands still; sounds may still start.
class AudioSystem
{
public:
    /// The most recent plays kept; older ones are dropped first.
    static constexpr std::size_t kKeptPlays = 4096;

    AudioSystem();
    static AudioSystem& Get();

    const std::deque<AudioPlay>& plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    void Register(AudioSource& source) { sources_.Add(source); }
    void Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot);

private:
    void Tick();
    ComponentList<AudioSource> sources_;
    std::deque<AudioPlay> plays_;
    bool paused_ = false;
    ScopedTick tick_;
};

/// A mixer with designer-exposed float parameters (volumes in dB), each 0 until set.
/// Only exposed names can be set or read.
class AudioMixer
{
public:
    AudioMixer() = default;
    AudioMixer(std::string name, const std::vector<std::string>& exposedParameters);

    const std::string& name() const { return name_; }
    /// False for a name the mixer does not expose.
    bool SetFloat(std::string_view parameter, float value);
    /// False, leaving `value` as it was, for a name the mixer does not expose.
    bool GetFloat(std::string_view parameter, float& value) const;

private:
    std::string name_;
    std::map<std::string, float, std::less<>> parameters_;
};

} // namespace Engine
