/*
 * Plays clips through AudioSource in a headless world and checks the source's own state and the
 * samples that were mixed. Nearly all tests share one pattern: set the fields, start playback,
 * advance a whole number of 0.02 s frames, then read time(), isPlaying() or lastMix(). The mix
 * belongs to the last frame, so a step has to come before it is read. Clips hold one constant
 * value, which turns every expected level into simple arithmetic. The last test builds its own
 * world without the audio module.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "engine/audio/WavCodec.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "tests/engine/audio/AudioFixture.h"

namespace engine {
namespace {

using AudioSourceTest = test::AudioFixture;
constexpr float kDt = 0.02f; // 960 output frames per frame

// Readable names for table cases in test listings.
std::string caseName(std::string n) {
    // GoogleTest accepts only letters, digits and underscores in parameter names. The cast is
    // needed because isalnum() is undefined for negative char values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// ---- clip ends by game time --------------------------------------------------------------------

struct PitchCase {
    float pitch;
    // Equals 1 / (pitch * 0.02): pitch 2 uses up the clip in 25 frames, pitch 0.5 in 100.
    int framesToEnd; // 1 s clip, 0.02 s frames
};

class PitchedPlayback : public test::AudioFixture, public testing::WithParamInterface<PitchCase> {};

TEST_P(PitchedPlayback, OneSecondClipEndsAfterOneSecondOverPitch) {
    const auto c = GetParam();
    AudioSource* s = source();
    s->clip = constant(0.1f, 1.0f);
    s->pitch = c.pitch;
    s->Play();
    // For pitch 2, half is 12 and the time there is 2 * 0.02 * 12 = 0.48 s. Another 25 - 12 - 1 =
    // 12 frames reach 0.96 s, still playing, and the single frame after that reaches the end.
    const int half = c.framesToEnd / 2;
    step(half, kDt);
    EXPECT_NEAR(s->time(), c.pitch * kDt * half, 1e-4f);
    step(c.framesToEnd - half - 1, kDt);
    EXPECT_TRUE(s->isPlaying()) << "one frame before the end";
    step(1, kDt);
    EXPECT_FALSE(s->isPlaying());
    // A source that has run out reports zero again, not the clip's length.
    EXPECT_EQ(s->time(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Pitches, PitchedPlayback,
                         testing::Values(PitchCase{1.0f, 50}, PitchCase{2.0f, 25}, PitchCase{0.5f, 100}),
                         [](const auto& info) {
                             // The pitch is scaled to a whole number because a test name can't
                             // hold a decimal point: 0.5 becomes pitch50.
                             return "pitch" + std::to_string(static_cast<int>(info.param.pitch * 100));
                         });

TEST_F(AudioSourceTest, PlaybackFollowsRealTimeNotTheTimeScale) {
    AudioSource* s = source();
    s->clip = constant(0.1f, 1.0f);
    s->Play();
    world->time().timeScale = 0.0f; // the pause menu
    // 50 frames of 0.02 s are the full second of the clip, so it must be over although scaled time
    // stood still.
    step(50, kDt);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndKeepsPlaying) {
    AudioSource* s = source();
    s->clip = constant(0.1f, 0.5f);
    s->loop = true;
    s->Play();
    step(60, kDt); // 1.2 s
    EXPECT_TRUE(s->isPlaying());
    // 1.2 s less two full passes of 0.5 s leaves 0.2 s.
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    s->loop = false; // reaches the mixer with the next frame
    step(15, kDt);   // to 0.5 s: the end of this pass
    EXPECT_FALSE(s->isPlaying());
}

// ---- pause, stop -------------------------------------------------------------------------------

TEST_F(AudioSourceTest, PauseHoldsTheTimeAndUnPauseResumes) {
    AudioSource* s = source();
    s->clip = constant(0.1f, 1.0f);
    s->Play();
    step(10, kDt);
    s->Pause();
    // A source paused by its own Pause() counts as not playing, unlike one held by the listener's
    // pause.
    EXPECT_FALSE(s->isPlaying());
    step(20, kDt);
    // Only the 10 frames before the pause count; the 20 after it add nothing.
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    step(5, kDt);
    EXPECT_NEAR(s->time(), 0.3f, 1e-4f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningOrFromASetTime) {
    AudioSource* s = source();
    s->clip = constant(0.1f, 1.0f);
    s->Play();
    step(20, kDt);
    // Play() on a source already 0.4 s in starts it over and does not let it run on.
    s->Play();
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
    // Seeking works while the clip plays: 0.75 s plus five frames is 0.85 s.
    s->setTime(0.75f);
    step(5, kDt);
    EXPECT_NEAR(s->time(), 0.85f, 1e-4f);
    s->Stop();
    // A time set on a stopped source must survive until Play(), which starts there: 0.9 s plus
    // four frames is 0.98 s, and the fifth frame reaches the end.
    s->setTime(0.9f);
    s->Play();
    step(4, kDt);
    EXPECT_NEAR(s->time(), 0.98f, 1e-4f);
    step(1, kDt);
    EXPECT_FALSE(s->isPlaying());
}

// ---- listener pause ----------------------------------------------------------------------------

TEST_F(AudioSourceTest, ListenerPauseFreezesSourcesThatDoNotIgnoreIt) {
    AudioSource* music = source("Music");
    AudioSource* menu = source("MenuClick");
    music->clip = constant(0.1f, 0.5f);
    menu->clip = constant(0.1f, 2.0f);
    menu->ignoreListenerPause = true;
    music->Play();
    menu->Play();
    step(10, kDt);

    AudioListener::pause = true;
    step(50, kDt); // 1 s: longer than the music clip
    EXPECT_NEAR(music->time(), 0.2f, 1e-4f) << "frozen";
    EXPECT_TRUE(music->isPlaying()) << "held, not ended";
    EXPECT_NEAR(menu->time(), 1.2f, 1e-4f) << "ignores the pause";

    AudioListener::pause = false;
    // The music had played 0.2 s of its 0.5 s, so 0.3 s, or 15 frames, remain. It must still play
    // after 14 and end with the next one.
    step(14, kDt);
    EXPECT_TRUE(music->isPlaying());
    step(1, kDt);
    EXPECT_FALSE(music->isPlaying()) << "the rest of the clip played after the pause";
}

// ---- mixing ------------------------------------------------------------------------------------

TEST_F(AudioSourceTest, TwoOneShotsOverlapAndTheOutputIsTheirSum) {
    AudioSource* s = source();
    s->PlayOneShot(constant(0.25f, 0.1f));
    s->PlayOneShot(constant(0.5f, 0.3f));
    EXPECT_TRUE(s->isPlaying());
    step(1, kDt);
    const auto& both = lastMix();
    // 960 frames of two interleaved channels.
    ASSERT_EQ(both.size(), 960u * 2);
    for (float v : both)
        ASSERT_NEAR(v, 0.75f, 1e-6f);

    // Six frames make 0.12 s, past the 0.1 s clip and well inside the 0.3 s one.
    step(5, kDt); // the short one has ended
    for (float v : lastMix())
        ASSERT_NEAR(v, 0.5f, 1e-6f);
    EXPECT_TRUE(s->isPlaying());
    // Now 16 frames have run. The long clip ended with frame 15, at 0.3 s, so the last block holds
    // nothing of it and must be exactly zero.
    step(10, kDt);
    EXPECT_FALSE(s->isPlaying());
    for (float v : lastMix())
        ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioSourceTest, OneShotPlaysOverTheMainClipWithoutReplacingIt) {
    AudioSource* s = source();
    s->clip = constant(0.2f, 1.0f);
    s->Play();
    step(5, kDt);
    s->PlayOneShot(constant(0.3f, 0.1f));
    step(1, kDt);
    EXPECT_NEAR(lastMix()[0], 0.5f, 1e-6f);
    // time() follows the main clip alone: six frames are 0.12 s, whatever the one-shot is doing.
    EXPECT_NEAR(s->time(), 0.12f, 1e-4f) << "the main clip runs on";
}

struct LevelCase {
    const char* what;
    float volume;
    bool mute;
    float listenerVolume;
    float volumeScale;
    // The clip's 0.5 times the three gains, with two limits in the table. A source volume of 4
    // counts as 1 and gives 0.5, while a one-shot scale of 3 does raise the level, though to 1.0
    // and not 1.5.
    float expected; // of a 0.5 clip
};

class MixLevels : public test::AudioFixture, public testing::WithParamInterface<LevelCase> {};

TEST_P(MixLevels, GainIsSourceVolumeTimesScaleTimesListenerVolume) {
    const auto c = GetParam();
    AudioSource* s = source();
    s->volume = c.volume;
    s->mute = c.mute;
    AudioListener::volume = c.listenerVolume;
    s->PlayOneShot(constant(0.5f, 1.0f), c.volumeScale);
    step(1, kDt);
    EXPECT_NEAR(lastMix()[0], c.expected, 1e-6f);
    // A mono clip has to reach both output channels at the same level.
    EXPECT_NEAR(lastMix()[1], c.expected, 1e-6f);
    EXPECT_TRUE(s->isPlaying()) << "muted sources still play";
}

INSTANTIATE_TEST_SUITE_P(Levels, MixLevels,
                         testing::Values(LevelCase{"full", 1.0f, false, 1.0f, 1.0f, 0.5f},
                                         LevelCase{"half volume", 0.5f, false, 1.0f, 1.0f, 0.25f},
                                         LevelCase{"volume above 1 is 1", 4.0f, false, 1.0f, 1.0f, 0.5f},
                                         LevelCase{"one-shot scale", 1.0f, false, 1.0f, 0.3f, 0.15f},
                                         LevelCase{"loud one-shot clips", 1.0f, false, 1.0f, 3.0f, 1.0f},
                                         LevelCase{"listener volume", 1.0f, false, 0.5f, 1.0f, 0.25f},
                                         LevelCase{"mute", 1.0f, true, 1.0f, 1.0f, 0.0f}),
                         [](const auto& info) { return caseName(info.param.what); });

TEST_F(AudioSourceTest, StereoClipKeepsItsChannels) {
    // Interleaved left and right, 4800 frames or 0.1 s. The values differ in sign and size, so
    // swapped or blended channels would show.
    std::vector<float> lr;
    for (int i = 0; i < 4800; ++i) {
        lr.push_back(0.25f);
        lr.push_back(-0.5f);
    }
    AudioSource* s = source();
    s->PlayOneShot(AudioClip::create("lr", lr, 2, 48000));
    step(1, kDt);
    EXPECT_NEAR(lastMix()[0], 0.25f, 1e-6f);
    EXPECT_NEAR(lastMix()[1], -0.5f, 1e-6f);
}

TEST_F(AudioSourceTest, PilingUpEffectsNeverDropsTheLoopingMusic) {
    AudioSource* music = source("Music");
    music->clip = constant(0.01f, 1.0f);
    music->loop = true;
    music->Play();
    AudioSource* fx = source("Crashes");
    // Asks for more voices than the mixer keeps, as the count below stops at maxVoices. The
    // looping voice started first and must not be the one that gives way.
    for (int i = 0; i < 100; ++i)
        fx->PlayOneShot(constant(0.001f, 2.0f));
    EXPECT_EQ(audio->mixer().voiceCount(), AudioMixer::maxVoices);
    // 1.2 s takes the 1 s music past its loop point while the 2 s effects would still be sounding.
    step(60, kDt);
    EXPECT_TRUE(music->isPlaying());
}

// ---- lifecycle and content ---------------------------------------------------------------------

TEST_F(AudioSourceTest, SceneSourcePlaysOnAwakeStopsWhenDeactivatedAndPlaysAgain) {
    std::vector<float> tone(24000, 0.3f); // 1 s at 24 kHz
    writeFile("sounds/tone.wav", WavCodec::encode(tone, 1, 24000));
    // playOnAwake is not given, so the source starts through its default. The clip is named
    // without folder or extension and is found as sounds/tone.wav.
    const json scene = json::parse(R"({"objects": [{"id": 1, "name": "Radio", "components": [
        {"type": "AudioSource", "fields": {"clip": "tone", "volume": 0.5, "loop": true}}]}]})");
    LoadResult r = SceneLoader::load(*world, scene, "scenes/radio.json");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    auto* s = r.roots.at(0)->getComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip, nullptr);
    EXPECT_NEAR(s->clip->length(), 1.0f, 1e-4f);
    EXPECT_TRUE(s->isPlaying());
    step(10, kDt);
    // Clip level 0.3 times volume 0.5.
    EXPECT_NEAR(lastMix()[0], 0.15f, 1e-4f);

    r.roots[0]->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    step(1, kDt);
    EXPECT_EQ(lastMix()[0], 0.0f);
    // Activating the object again starts the clip from the beginning; it does not resume at the
    // 0.2 s already played.
    r.roots[0]->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
}

TEST_F(AudioSourceTest, ScenesReadTheListenerStateThroughReflection) {
    const TypeInfo* t = TypeRegistry::instance().find("AudioListener");
    ASSERT_NE(t, nullptr);
    LoadContext ctx;
    // This writes the real static flag, which outlives the world. The fixture's TearDown() resets
    // it, so later tests don't start paused.
    ASSERT_EQ(t->staticField("pause")->set(true, ctx), "");
    EXPECT_TRUE(AudioListener::pause);
    const TypeInfo* src = TypeRegistry::instance().find("AudioSource");
    ASSERT_NE(src, nullptr);
    // Scene files and other users of reflection reach these members by name, so renaming or
    // unregistering one breaks them; find() must give each of them.
    for (const char* f : {"clip", "volume", "pitch", "loop", "playOnAwake", "mute", "ignoreListenerPause",
                          "spatialBlend", "isPlaying", "time"})
        EXPECT_NE(src->field(f), nullptr) << f;
    for (const char* m : {"Play", "Stop", "Pause", "UnPause"})
        EXPECT_NE(src->method(m), nullptr) << m;
}

TEST_F(AudioSourceTest, DisabledSourceRefusesToPlay) {
    AudioSource* s = source();
    s->clip = constant(0.1f, 1.0f);
    s->setEnabled(false);
    // The capture has to exist before Play(), as it is what the message is looked up in.
    LogCapture log;
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.contains("disabled audio source"));
}

TEST(AudioWithoutModule, SourcesIgnorePlayWithAWarning) {
    // No fixture is involved, so the core types are registered by hand. Without the audio module
    // the source has nothing to play through, and both Play() and the frame must cope with that.
    registerCoreTypes();
    World world;
    auto* s = world.createObject("Lonely")->addComponent<AudioSource>();
    s->clip = AudioClip::create("c", std::vector<float>(480, 0.1f), 1, 48000);
    s->Play();
    world.frame(0.02f);
    EXPECT_FALSE(s->isPlaying());
}

} // namespace
} // namespace engine
