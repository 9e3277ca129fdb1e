#pragma once
// No sound output: each frame renders the frame's real delta of mix and drops it, so voices
// advance and end exactly as they would on a sound card. The last block stays readable.

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(std::shared_ptr<AudioMixer> mixer);

    std::string name() const override { return "null"; }
    bool isNull() const override { return true; }
    void update(float unscaledDeltaTime) override;

    // Interleaved stereo frames rendered by the last update.
    const std::vector<float>& lastBlock() const { return block_; }
    long long framesRendered() const { return framesRendered_; }

private:
    std::shared_ptr<AudioMixer> mixer_;
    std::vector<float> block_;
    double pendingFrames_ = 0.0; // fractions of a frame carried between updates
    long long framesRendered_ = 0;
};

} // namespace engine
