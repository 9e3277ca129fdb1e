#pragma once
// A sound: interleaved float samples, mono or stereo, stored at the mixer's rate (files and
// generated samples of any rate are resampled once, when the clip is made). Clips never change
// after creation, so the mixer thread reads them without a lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

class AudioClip : public Asset {
public:
    // Interleaved samples (-1..1) at `frequency` frames per second. Null, with a logged error, when
    // channels is not 1 or 2, the frequency is not positive or there are no whole frames.
    static std::shared_ptr<AudioClip> create(const std::string& name, const std::vector<float>& samples,
                                             int channels, int frequency);
    // A 16-bit PCM WAV file. Null, with a logged error naming the file, when it is missing or damaged.
    static std::shared_ptr<AudioClip> loadWav(const std::string& path, const std::string& name);
    // The same from bytes already in memory; `source` names them in the error line.
    static std::shared_ptr<AudioClip> decodeWav(const uint8_t* data, size_t size, const std::string& name,
                                                const std::string& source);

    // Seconds.
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    int channels() const { return channels_; }
    // Frames per second of the stored samples: the mixer rate.
    int frequency() const { return frequency_; }
    // Rate of the file or samples the clip was made from.
    int sourceFrequency() const { return sourceFrequency_; }
    // Frames (one sample per channel each).
    int samples() const { return frames_; }
    // Interleaved, samples() * channels() values.
    const std::vector<float>& data() const { return data_; }
    float sample(int frame, int channel) const {
        return data_[static_cast<size_t>(frame) * channels_ + channel];
    }

private:
    AudioClip() = default;
    std::vector<float> data_;
    int channels_ = 1;
    int frequency_ = 0;
    int sourceFrequency_ = 0;
    int frames_ = 0;
};

} // namespace engine
