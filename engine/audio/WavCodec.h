#pragma once
// RIFF/WAVE files with 16-bit PCM samples, mono or stereo (the format of the game's sounds).

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class WavCodec {
public:
    struct Sound {
        int channels = 0;
        int frequency = 0;          // frames per second
        std::vector<float> samples; // interleaved, -1..1
    };

    // Returns false with `error` set (one line, no path) when the bytes are not such a file.
    static bool decode(const uint8_t* data, size_t size, Sound& out, std::string& error);
    // 16-bit PCM; samples are clamped to -1..1.
    static std::vector<uint8_t> encode(const std::vector<float>& samples, int channels, int frequency);
};

} // namespace engine
