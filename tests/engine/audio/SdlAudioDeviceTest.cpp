/*
 * Opens real audio devices through SDL and checks that they pull sound from a shared mixer, fall
 * back when the driver can't be used, and stay out of headless runs. Each test sets the driver
 * variable before AudioDevice::open(), plays a clip on the mixer and waits for the voice's time to
 * move, which shows that the callback is running.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// SDL's dummy driver pulls the callback in real time with no sound card; each case picks the
// driver through SDL_AUDIODRIVER and puts the variable back afterwards.
class SdlAudioDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string because a later setenv() may invalidate the pointer.
        // The flag keeps a variable that was unset apart from one that was empty.
        const char* old = std::getenv("SDL_AUDIODRIVER");
        hadDriver_ = old != nullptr;
        if (old) oldDriver_ = old;
        mixer = std::make_shared<AudioMixer>();
    }
    void TearDown() override {
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

    // Waits (a few seconds at most) until the device thread has pulled part of the clip.
    bool voiceAdvances(AudioMixer::VoiceId v) {
        // 300 waits of 10 ms give up after about 3 s.
        for (int i = 0; i < 300; ++i) {
            if (mixer->voiceTime(v) > 0.0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::shared_ptr<AudioMixer> mixer;

private:
    bool hadDriver_ = false;
    std::string oldDriver_;
};

std::shared_ptr<const AudioClip> tone() {
    return AudioClip::create("tone", std::vector<float>(48000, 0.1f), 1, 48000);
}

TEST_F(SdlAudioDeviceTest, DeviceCallbackPullsFromTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    {
        // The inner scope destroys the device before the check that SDL audio has shut down.
        auto device = AudioDevice::open(mixer, false);
        ASSERT_NE(device, nullptr);
        EXPECT_FALSE(device->isNull());
        EXPECT_EQ(device->name(), "dummy");
        const auto source = mixer->addSource();
        AudioMixer::SourceSettings looping;
        // Looping keeps the 1 s voice alive even if polling is slow.
        looping.loop = true;
        mixer->setSource(source, looping);
        EXPECT_TRUE(voiceAdvances(mixer->play(source, tone(), 1.0f, false)));
        EXPECT_FALSE(log.contains("no sound device")) << "the asked-for driver needs no fallback";
    }
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "closing the device shuts SDL audio down again";
}

TEST_F(SdlAudioDeviceTest, UnusableDriverFallsBackToDummyWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    auto device = AudioDevice::open(mixer, false);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name(), "dummy");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("dummy driver"));
    const auto source = mixer->addSource();
    EXPECT_TRUE(voiceAdvances(mixer->play(source, tone(), 1.0f, false)));
}

TEST_F(SdlAudioDeviceTest, HeadlessRunsNeverOpenSdl) {
    auto device = AudioDevice::open(mixer, true);
    EXPECT_TRUE(device->isNull());
    EXPECT_EQ(device->name(), "null");
    // SDL_WasInit() returns the flags of the subsystems that are running, so zero means audio was
    // never started here.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
} // namespace engine
