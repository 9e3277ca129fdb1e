#pragma once
// Audio in the frame: at the end of every frame the listener state and each enabled source's
// settings reach the mixer, then the device advances (the null device renders the frame's real
// delta; the SDL device pulls on its own).

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;

class AudioSubsystem : public Subsystem {
public:
    AudioSubsystem(World& world, bool headless);
    ~AudioSubsystem() override;

    void endFrame() override;

    AudioMixer& mixer() { return *mixer_; }
    const std::shared_ptr<AudioMixer>& sharedMixer() const { return mixer_; }
    AudioDevice& device() { return *device_; }

    // Enabled sources, so their settings follow game code changes every frame.
    void addSource(AudioSource* source);
    void removeSource(AudioSource* source);

private:
    World& world_;
    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<AudioDevice> device_; // after the mixer: closed before it goes
    std::vector<AudioSource*> sources_;
};

} // namespace engine
