#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include "engine/audio/AudioMixer.h"

namespace engine {
std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::shared_ptr<AudioMixer> mixer, const char* driver,
                                                     std::string& error) {
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice());
    dev->mixer_ = std::move(mixer);
    if (!driver) {
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                error = SDL_GetError();
                return nullptr;
            }
            dev->started_ = Started::Subsystem;
        }
    } else {
        // SDL never falls back to another driver by itself: restart its audio on the one asked for.
        SDL_AudioQuit();
        if (SDL_AudioInit(driver) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        dev->started_ = Started::Driver;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::channels;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = dev.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts from our format, so the callback always sees float stereo.
    dev->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev->device_ == 0) {
        error = SDL_GetError();
        dev->releaseDriver();
        return nullptr;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    dev->driver_ = name ? name : "sdl";
    dev->bufferFrames_ = have.samples;
    SDL_PauseAudioDevice(dev->device_, 0);
    return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for the callback, so the mixer outlives every pull.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    releaseDriver();
}

void SdlAudioDevice::releaseDriver() {
    if (started_ == Started::Subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (started_ == Started::Driver) SDL_AudioQuit();
    started_ = Started::Nothing;
}

void SdlAudioDevice::callback(void* self, uint8_t* stream, int len) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    const int frames = len / static_cast<int>(sizeof(float) * AudioMixer::channels);
    dev->mixer_->mix(reinterpret_cast<float*>(stream), frames);
}

} // namespace engine
