#include "engine/audio/NullAudioDevice.h"

#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace engine {

NullAudioDevice::NullAudioDevice(std::shared_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}

void NullAudioDevice::update(float unscaledDeltaTime) {
    if (!(unscaledDeltaTime > 0.0f)) {
        block_.clear();
        return;
    }
    // A float frame delta such as 0.02f is a hair off its decimal value; snapping a near-whole frame
    // count keeps fixed-step runs exact (50 frames of 0.02 s end a 1 s clip).
    double frames = static_cast<double>(unscaledDeltaTime) * AudioMixer::sampleRate;
    const double nearest = std::round(frames);
    if (std::fabs(frames - nearest) < 1e-3) frames = nearest;
    pendingFrames_ += frames;
    const double whole = std::floor(pendingFrames_);
    pendingFrames_ -= whole;
    const int count = static_cast<int>(whole);
    block_.assign(static_cast<size_t>(count) * AudioMixer::channels, 0.0f);
    if (count > 0) mixer_->mix(block_.data(), count);
    framesRendered_ += count;
}

} // namespace engine
