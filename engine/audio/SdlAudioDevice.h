#pragma once
// Sound through SDL: a 48 kHz float stereo device whose callback pulls from the mixer (SDL converts
// to whatever the hardware wants).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice : public AudioDevice {
public:
    // Opens the default output. With `driver` null, SDL's own choice (SDL_AUDIODRIVER or its
    // default); else SDL audio restarts on that driver. Null, with `error` set, on failure.
    static std::unique_ptr<SdlAudioDevice> open(std::shared_ptr<AudioMixer> mixer, const char* driver,
                                                std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::string name() const override { return driver_; }
    // Output buffer size SDL granted, in frames.
    int bufferFrames() const { return bufferFrames_; }

private:
    enum class Started { Nothing, Subsystem, Driver }; // what this device must shut down
    SdlAudioDevice() = default;
    static void callback(void* self, uint8_t* stream, int len);
    void releaseDriver();

    std::shared_ptr<AudioMixer> mixer_;
    uint32_t device_ = 0;
    Started started_ = Started::Nothing;
    std::string driver_;
    int bufferFrames_ = 0;
};

} // namespace engine
