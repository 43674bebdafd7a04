/*
 * Checks how long audio sources count as playing and what the audio system records about each
 * play. Playback advances with the Application's frames, so clip lengths turn into frame counts.
 * Tests create the Application first, then sources through MakeSource or by hand, and read the
 * results from isPlaying, the list of plays or the log.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Audio.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
Application::Options TenthSecondFrames()
{
    Application::Options options;
    options.step = 0.1;
    return options;
}

// Play on awake is turned off, so a play is recorded only when the test asks for one.
AudioSource& MakeSource(const char* name, AudioClip clip = {}, bool loop = false)
{
    auto& source = CreateGameObject(name).AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.clip = std::move(clip);
    source.loop = loop;
    return source;
}
} // namespace

TEST(Audio, PlaysEndAfterTheClipLengthInRealTime)
{
    // A 0.95 s clip is still playing after nine frames (0.9 s) and ends in the tenth. Pitch 2
    // halves it to 0.475 s, which ends in the fifth. Time scale does not matter, not even 0.
    struct Case
    {
        float timeScale, pitch;
        int framesPlaying; // a 0.95 s clip, frames of 0.1 s
    } cases[] = {{1, 1, 10}, {0, 1, 10}, {0.25f, 1, 10}, {1, 2, 5}};
    for (auto c : cases) {
        Application app(TenthSecondFrames());
        AudioSource& s = MakeSource("music", {"theme", 0.95f});
        s.pitch = c.pitch;
        SetTimeScale(c.timeScale);
        s.Play();
        int frames = 0;
        // The limit of 100 frames turns a source that never stops into a failed comparison instead
        // of an endless loop.
        while (s.isPlaying() && frames < 100) {
            app.Step();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesPlaying) << "time scale " << c.timeScale << ", pitch " << c.pitch;
    }
}

TEST(Audio, LoopingPlaysUntilStoppedAndPauseFreezesPlayback)
{
    Application app(TenthSecondFrames());
    AudioSource& music = MakeSource("music", {"theme", 1}, true);
    AudioSource& sfx = MakeSource("sfx", {"click", 0.25f});
    music.Play();
    sfx.Play();
    AudioSystem::Get().SetPaused(true);
    // Three seconds is far longer than the 0.25 s click, so only the pause can keep it playing.
    // The same span after resuming ends the click, while the looping 1 s theme plays on.
    app.RunFrames(30);
    EXPECT_TRUE(sfx.isPlaying()) << "a paused system does not advance playback";
    AudioSystem::Get().SetPaused(false);
    app.RunFrames(30);
    EXPECT_FALSE(sfx.isPlaying());
    EXPECT_TRUE(music.isPlaying());
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
}

TEST(Audio, EveryPlayIsRecordedWithItsSourceTimeAndFrame)
{
    Application app(TenthSecondFrames());
    AudioSource& sounds = MakeSource("SoundsManager", {"bg", 2});
    sounds.volume = 0.5f;
    app.RunFrames(3);
    sounds.Play();
    // The one-shot's own volume is multiplied by the source's: 0.5 times 0.5 is recorded as 0.25.
    sounds.PlayOneShot({"win", 1}, 0.5f);
    // A muted play is still recorded and carries the muted flag.
    sounds.mute = true;
    sounds.PlayOneShot({"hit", 0.2f});
    const auto& plays = AudioSystem::Get().plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].source, "SoundsManager");
    EXPECT_EQ(plays[0].clip, "bg");
    EXPECT_EQ(plays[0].frame, 3);
    EXPECT_NEAR(plays[0].time, 0.3, 1e-9);
    EXPECT_FALSE(plays[0].oneShot);
    EXPECT_EQ(plays[1].clip, "win");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
    EXPECT_TRUE(plays[1].oneShot);
    EXPECT_TRUE(plays[2].muted);
}

TEST(Audio, OneShotsCountAsPlayingAndStopEndsThem)
{
    Application app(TenthSecondFrames());
    // The source has no clip of its own, because a one-shot brings the clip it plays.
    AudioSource& s = MakeSource("sfx");
    s.PlayOneShot({"hit", 0.55f});
    // After five frames 0.5 s of the 0.55 s clip has passed; the sixth frame ends it.
    app.RunFrames(5);
    EXPECT_TRUE(s.isPlaying());
    app.Step();
    EXPECT_FALSE(s.isPlaying());
    s.PlayOneShot({"hit", 5});
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST(Audio, NothingPlaysWithoutAClipOrOnAnInactiveSource)
{
    Application app;
    AudioSource& s = MakeSource("sfx");
    s.Play();
    s.PlayOneShot({});
    AudioSource& off = MakeSource("off", {"x", 1});
    off.gameObject().SetActive(false);
    off.Play();
    EXPECT_TRUE(AudioSystem::Get().plays().empty());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(off.isPlaying());
    // The two warnings come from Play without a clip and the one-shot with an empty one. The
    // inactive source has a clip and is refused for a different reason.
    EXPECT_EQ(app.Logger().Count("without a clip; set a clip first"), 2u);
    EXPECT_TRUE(app.Logger().Contains("cannot play a source that is not active and enabled"));
}

TEST(Audio, PlayOnAwakePlaysOnEachActivationAndDeactivationStops)
{
    Application app(TenthSecondFrames());
    auto& o = CreateGameObject("ambience");
    // The object is made inactive first so that the clip can be set before the source wakes. Play
    // on awake keeps its default here, which is on.
    o.SetActive(false);
    auto& s = o.AddComponent<AudioSource>();
    s.clip = {"wind", 10};
    EXPECT_TRUE(AudioSystem::Get().plays().empty());
    o.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
    o.SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    o.SetActive(true);
    EXPECT_EQ(AudioSystem::Get().plays().size(), 2u);
}

TEST(Audio, InstantiatedCopiesStartSilent)
{
    Application app;
    AudioSource& original = MakeSource("music", {"theme", 10}, true);
    // The original is playing when it is copied, which shows that settings such as clip and loop
    // are copied but playback is not.
    original.Play();
    AudioSource* copy = Instantiate(original.gameObject()).GetComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->clip, original.clip);
    EXPECT_TRUE(copy->loop);
}

TEST(Audio, MixersExposeOnlyTheirNamedParameters)
{
    AudioMixer mixer("Master", {"musicVol", "sfxVol"});
    // Starting from 7 shows whether the call wrote the output: a known parameter overwrites it
    // with 0, while an unknown name must leave it alone.
    float value = 7;
    EXPECT_TRUE(mixer.GetFloat("musicVol", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(mixer.SetFloat("sfxVol", -80));
    EXPECT_TRUE(mixer.GetFloat("sfxVol", value));
    EXPECT_EQ(value, -80);
    value = 7;
    EXPECT_FALSE(mixer.SetFloat("masterVol", -10));
    EXPECT_FALSE(mixer.GetFloat("masterVol", value));
    EXPECT_EQ(value, 7);
}
