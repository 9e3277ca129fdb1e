/*
 * Owns the mixer and the output device and ties them to the frame. endFrame() sends listener state
 * and source settings before it updates the device, so a device that renders inside update() uses
 * this frame's values.
 */
#include "engine/audio/AudioSubsystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace engine {

AudioSubsystem::AudioSubsystem(World& world, bool headless)
    : world_(world), mixer_(std::make_shared<AudioMixer>()), device_(AudioDevice::open(mixer_, headless)) {
    mixer_->setListener(AudioListener::pause, AudioListener::volume);
}

AudioSubsystem::~AudioSubsystem() {
    device_.reset();
}

void AudioSubsystem::endFrame() {
    mixer_->setListener(AudioListener::pause, AudioListener::volume);
    for (AudioSource* s : sources_)
        s->pushSettings();
    device_->update(world_.time().unscaledDeltaTime);
}

void AudioSubsystem::addSource(AudioSource* source) {
    // The search keeps a source from being listed, and so pushed, twice.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSubsystem::removeSource(AudioSource* source) {
    std::erase(sources_, source);
}

} // namespace engine
