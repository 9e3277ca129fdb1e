/*
 * Converts between WAV bytes in memory and interleaved float samples. decode() checks the file
 * header, then walks the chunks, taking the format from one and returning at the first data chunk;
 * other chunks are skipped. encode() writes a fixed 44-byte header and then the samples. The small
 * helpers build little-endian values byte by byte, so neither direction depends on the host's byte
 * order or alignment.
 */
#include "engine/audio/WavCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>((x >> (8 * i)) & 0xFF));
}
void putTag(std::vector<uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(tag[i]));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

} // namespace

bool WavCodec::decode(const uint8_t* data, size_t size, Sound& out, std::string& error) {
    // out is filled only after the last check, so a failed decode leaves it empty.
    out = Sound{};
    // The size test comes first because the comparisons read up to byte 11.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const uint32_t chunkSize = u32(chunk + 4);
        const size_t body = pos + 8;
        // Compared by subtraction, which cannot go below zero as the loop condition gives body <=
        // size, while body + chunkSize could wrap where size_t is 32 bits.
        if (chunkSize > size - body) {
            error = "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                    "\" runs past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 15 of the body.
            if (chunkSize < 16) {
                error = "format chunk too short";
                return false;
            }
            uint16_t format = u16(data + body);
            channels = u16(data + body + 2);
            rate = u32(data + body + 4);
            bits = u16(data + body + 14);
            // Extensible headers carry the real format in the first bytes of the sub-format GUID.
            if (format == kFormatExtensible && chunkSize >= 40) format = u16(data + body + 24);
            if (format != kFormatPcm || bits != 16) {
                error = "unsupported sample format (format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits); only 16-bit PCM is read";
                return false;
            }
            if (channels != 1 && channels != 2) {
                error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
                return false;
            }
            if (rate == 0 || rate > 384000) {
                error = "bad sample rate " + std::to_string(rate);
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            const size_t frameBytes = static_cast<size_t>(channels) * 2;
            // Rounds down, dropping a partial frame: 10 bytes of stereo give 2 frames and the last
            // 2 bytes are ignored.
            const size_t frames = chunkSize / frameBytes;
            if (frames == 0) {
                error = "no samples";
                return false;
            }
            out.channels = channels;
            out.frequency = static_cast<int>(rate);
            out.samples.resize(frames * channels);
            const uint8_t* p = data + body;
            for (size_t i = 0; i < out.samples.size(); ++i, p += 2)
                out.samples[i] = static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f;
            return true;
        }
        // A 5-byte chunk moves on by 6. If the file ends without the pad byte, pos passes size and
        // the loop stops.
        pos = body + chunkSize + (chunkSize & 1); // chunks are padded to even sizes
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

std::vector<uint8_t> WavCodec::encode(const std::vector<float>& samples, int channels, int frequency) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes + 1);
    putTag(v, "RIFF");
    // The 36 bytes are what follows this field before the samples: 4 for the WAVE tag, 24 for the
    // format chunk and 8 for the data chunk's header.
    put32(v, 36 + dataBytes + (dataBytes & 1));
    putTag(v, "WAVE");
    putTag(v, "fmt ");
    put32(v, 16);
    put16(v, kFormatPcm);
    put16(v, static_cast<uint16_t>(channels));
    put32(v, static_cast<uint32_t>(frequency));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    put32(v, static_cast<uint32_t>(frequency * channels * 2));
    put16(v, static_cast<uint16_t>(channels * 2));
    put16(v, 16);
    putTag(v, "data");
    put32(v, dataBytes);
    for (float s : samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        // Scales by 32767 because 1.0 times 32768 would not fit in int16_t. decode() divides by
        // 32768, so 1.0 comes back as about 0.99997.
        put16(v, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return v;
}

} // namespace engine
