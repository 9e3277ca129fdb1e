/*
 * Turns raw samples or WAV bytes into clips at the mixer's rate. loadWav reads the file and passes
 * its bytes to decodeWav, which decodes them and hands the samples to create. Each stage logs its
 * own failure and returns null, so a clip is built only from input that passed every check.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/WavCodec.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Linear interpolation is plenty for game effects and keeps loading cheap.
std::vector<float> resample(const std::vector<float>& in, int channels, int from, int to) {
    // channels, from and to are all used as divisors, so they must be above zero; create checks
    // the first two before calling.
    const size_t inFrames = in.size() / channels;
    if (from == to || inFrames == 0) return in;
    // At least one frame is kept: a single frame going from 48000 to 8000 would otherwise round
    // 0.17 down to nothing.
    const size_t outFrames =
        std::max<size_t>(1, static_cast<size_t>(std::llround(static_cast<double>(inFrames) * to / from)));
    std::vector<float> out(outFrames * channels);
    const double step = static_cast<double>(from) / to;
    for (size_t f = 0; f < outFrames; ++f) {
        const double pos = f * step;
        size_t i0 = static_cast<size_t>(pos);
        if (i0 >= inFrames) i0 = inFrames - 1;
        // The last frame is its own neighbour. Doubling the rate of 2 frames reads positions 0,
        // 0.5, 1 and 1.5, and the final one repeats frame 1 instead of reading past the end.
        const size_t i1 = i0 + 1 < inFrames ? i0 + 1 : i0;
        const float t = static_cast<float>(pos - static_cast<double>(i0));
        for (int c = 0; c < channels; ++c) {
            const float a = in[i0 * channels + c], b = in[i1 * channels + c];
            out[f * channels + c] = a + (b - a) * t;
        }
    }
    return out;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::create(const std::string& name, const std::vector<float>& samples,
                                             int channels, int frequency) {
    // Must come before the division by channels below.
    if (channels != 1 && channels != 2) {
        Log::error("Audio clip \"" + name + "\": " + std::to_string(channels) +
                   " channels (mono or stereo only)");
        return nullptr;
    }
    if (frequency <= 0) {
        Log::error("Audio clip \"" + name + "\": bad frequency " + std::to_string(frequency));
        return nullptr;
    }
    // Integer division drops an incomplete last frame: 5 stereo samples give 2 frames, and the
    // fifth sample is not copied.
    const size_t frames = samples.size() / channels;
    if (frames == 0) {
        Log::error("Audio clip \"" + name + "\": no samples");
        return nullptr;
    }
    std::vector<float> whole(samples.begin(),
                             samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = name;
    clip->channels_ = channels;
    clip->sourceFrequency_ = frequency;
    clip->frequency_ = AudioMixer::sampleRate;
    clip->data_ = resample(whole, channels, frequency, AudioMixer::sampleRate);
    // Counted after resampling, because length() divides it by the mixer rate, not the source
    // rate.
    clip->frames_ = static_cast<int>(clip->data_.size() / channels);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::decodeWav(const uint8_t* data, size_t size, const std::string& name,
                                                const std::string& source) {
    WavCodec::Sound sound;
    std::string error;
    if (!WavCodec::decode(data, size, sound, error)) {
        Log::error(source + ": damaged sound file: " + error);
        return nullptr;
    }
    return create(name, sound.samples, sound.channels, sound.frequency);
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error(path + ": cannot open sound file");
        return nullptr;
    }
    // The extra parentheses stop this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeWav(bytes.data(), bytes.size(), name, path);
}

} // namespace engine
