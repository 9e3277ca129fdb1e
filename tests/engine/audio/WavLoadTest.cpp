/*
 * Checks how sound files and generated samples become clips. WavFile builds the bytes of a file by
 * hand, so the decoder is not tested only against its own encoder; the tests write those bytes to
 * the content folder and load them by name. Good files are compared with their source samples at
 * matching instants. Damaged files and bad arguments must give a null clip and a log line with the
 * reason.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/audio/WavCodec.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioFixture.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Readable names for table cases in test listings.
std::string caseName(std::string n) {
    // Spaces and hyphens in the case descriptions would make invalid GoogleTest names.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// Writes the low byte first and drops everything above 16 bits: 0x1234 becomes 34 12.
void le16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void le32(Bytes& b, uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so t must have at least four.
void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(t[i]));
}

// A WAV file written field by field, independently of the engine's encoder. An odd-sized "LIST"
// chunk sits between the format and the data, as editors like to leave it.
struct WavFile {
    int channels = 1;
    int rate = 48000;
    int bits = 16;
    uint16_t format = 1;
    // Interleaved by channel, always stored as 16-bit whatever bits says.
    std::vector<int16_t> samples;

    Bytes bytes() const {
        Bytes fmt, list, data;
        le16(fmt, format);
        le16(fmt, channels);
        le32(fmt, rate);
        // Bytes per second, then bytes per frame: 16-bit stereo at 48000 Hz gives 192000 and 4.
        le32(fmt, rate * channels * bits / 8);
        le16(fmt, channels * bits / 8);
        le16(fmt, bits);
        const char info[] = "INFOabc"; // 7 bytes, padded to 8
        // The array has eight bytes with its terminator; only the seven letters are copied.
        list.insert(list.end(), info, info + 7);
        for (int16_t s : samples)
            le16(data, static_cast<uint16_t>(s));
        Bytes out;
        tag(out, "RIFF");
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", each chunk's 8-byte header
        // and its body, with the LIST body counted as 8 with padding. For 100 mono samples that is
        // 4 + 24 + 16 + 208 = 252, in a file of 260 bytes.
        le32(out, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + 8 + 8 + data.size()));
        tag(out, "WAVE");
        tag(out, "fmt ");
        le32(out, static_cast<uint32_t>(fmt.size()));
        out.insert(out.end(), fmt.begin(), fmt.end());
        tag(out, "LIST");
        // The stated size is 7 without the pad byte. A reader that doesn't round up to an even
        // offset looks for the next chunk one byte early.
        le32(out, 7);
        out.insert(out.end(), list.begin(), list.end());
        out.push_back(0);
        tag(out, "data");
        le32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

// A slow ramp from -0.5 to 0.5 over the file (survives resampling with linear interpolation).
WavFile ramp(int channels, int rate, int frames) {
    WavFile w;
    w.channels = channels;
    w.rate = rate;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            // The second channel climbs at half the rate, from -0.5 to 0, so mixed-up channels
            // can't pass.
            const float v = -0.5f + static_cast<float>(f) / frames * (c == 0 ? 1.0f : 0.5f);
            w.samples.push_back(static_cast<int16_t>(std::lround(v * 32768.0f)));
        }
    return w;
}

using WavLoadTest = test::AudioFixture;

// ---- round trip --------------------------------------------------------------------------------

struct FormatCase {
    int channels;
    int rate;
};

class WavRoundTrip : public test::AudioFixture, public testing::WithParamInterface<FormatCase> {};

TEST_P(WavRoundTrip, LoadsByNameFromContentAtTheMixerRate) {
    const auto c = GetParam();
    const int frames = c.rate / 4; // 0.25 s
    const WavFile file = ramp(c.channels, c.rate, frames);
    writeFile("sounds/ramp.wav", file.bytes());

    auto clip = Resources::load<AudioClip>("ramp");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "ramp");
    EXPECT_EQ(clip->channels(), c.channels);
    // The clip is converted to the mixer's rate on loading; sourceFrequency() still tells the rate
    // in the file.
    EXPECT_EQ(clip->frequency(), AudioMixer::sampleRate);
    EXPECT_EQ(clip->sourceFrequency(), c.rate);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-4f);
    // Compare at the same instants: frame f of the file is at f / rate seconds.
    for (int f = 0; f < frames - 1; f += frames / 10) {
        // At 22050 Hz, file frame 551 falls at 551 * 48000 / 22050 = 1199.46, so sample 1199 is
        // read. The ramp climbs 4 per second, so rounding by at most half a sample shifts the
        // value by about 0.00004, inside the tolerance of 0.0001.
        const int at =
            static_cast<int>(std::lround(static_cast<double>(f) * AudioMixer::sampleRate / c.rate));
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR(clip->sample(at, ch), file.samples[f * c.channels + ch] / 32768.0f, 1e-4f)
                << "frame " << f << " channel " << ch;
    }
    EXPECT_EQ(Resources::load<AudioClip>("ramp"), clip) << "cached by name";
}

INSTANTIATE_TEST_SUITE_P(Formats, WavRoundTrip,
                         testing::Values(FormatCase{1, 48000}, FormatCase{2, 48000}, FormatCase{1, 22050},
                                         FormatCase{2, 44100}, FormatCase{1, 96000}),
                         [](const auto& info) {
                             return std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate) + "Hz";
                         });

TEST_F(WavLoadTest, EncoderOutputReadsBackAsTheSameSamples) {
    std::vector<float> in;
    for (int i = 0; i < 1000; ++i)
        in.push_back(std::sin(i * 0.05f) * 0.9f);
    const Bytes bytes = WavCodec::encode(in, 2, 48000);
    WavCodec::Sound out;
    std::string error;
    ASSERT_TRUE(WavCodec::decode(bytes.data(), bytes.size(), out, error)) << error;
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.frequency, 48000);
    ASSERT_EQ(out.samples.size(), in.size());
    // The tolerance is two 16-bit steps of 1/32768.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out.samples[i], in[i], 1.0f / 16384.0f);
}

TEST_F(WavLoadTest, MissingSoundIsNoClip) {
    EXPECT_EQ(Resources::load<AudioClip>("nothing-here"), nullptr);
}

// ---- damaged files -----------------------------------------------------------------------------

struct DamageCase {
    const char* what;
    // Edits the bytes of a valid file in place, so each case differs from a loadable file by one
    // fault.
    std::function<void(Bytes&)> damage;
    const char* reason; // part of the logged line
};

class DamagedWav : public test::AudioFixture, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedWav, LoadsAsNoClipWithALogLineNamingTheFile) {
    Bytes bytes = ramp(1, 48000, 100).bytes();
    GetParam().damage(bytes);
    writeFile("sounds/broken.wav", bytes);
    LogCapture log;
    EXPECT_EQ(Resources::load<AudioClip>("broken"), nullptr);
    // Exactly one line may name the file: a failed load must be neither silent nor reported twice.
    ASSERT_EQ(log.count("broken.wav"), 1u);
    EXPECT_TRUE(log.contains(GetParam().reason)) << log.lines().at(0);
}

Bytes withFormat(int channels, int bits, uint16_t format, int rate) {
    // Only the header fields change; the 100 mono 16-bit samples stay as they are. The decoder
    // therefore has to refuse these files by what the format chunk says.
    WavFile w = ramp(1, 48000, 100);
    w.channels = channels;
    w.bits = bits;
    w.format = format;
    w.rate = rate;
    return w.bytes();
}

// The offsets follow the layout of WavFile::bytes(): 12 bytes of RIFF header, 24 of format chunk
// and 16 of LIST chunk put the "data" tag at 52. Cutting at 30 ends inside the format body, which
// runs from 20 to 36, and removing 50 bytes leaves 150 of the 200 data bytes promised.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedWav,
    testing::Values(
        DamageCase{"empty", [](Bytes& b) { b.clear(); }, "not a RIFF/WAVE file"},
        DamageCase{"wrong magic", [](Bytes& b) { std::memcpy(b.data(), "RIFX", 4); }, "not a RIFF/WAVE file"},
        DamageCase{"truncated samples", [](Bytes& b) { b.resize(b.size() - 50); }, "runs past the end"},
        DamageCase{"truncated header", [](Bytes& b) { b.resize(30); }, "runs past the end"},
        DamageCase{"no data chunk", [](Bytes& b) { std::memcpy(b.data() + 12 + 24 + 16, "junk", 4); },
                   "no data chunk"},
        DamageCase{"8-bit samples", [](Bytes& b) { b = withFormat(1, 8, 1, 48000); }, "only 16-bit PCM"},
        DamageCase{"float samples", [](Bytes& b) { b = withFormat(1, 32, 3, 48000); }, "only 16-bit PCM"},
        DamageCase{"three channels", [](Bytes& b) { b = withFormat(3, 16, 1, 48000); }, "channel count"},
        DamageCase{"zero rate", [](Bytes& b) { b = withFormat(1, 16, 1, 0); }, "sample rate"},
        DamageCase{"no samples", [](Bytes& b) { b = WavFile{}.bytes(); }, "no samples"}),
    [](const auto& info) { return caseName(info.param.what); });

// ---- clips made in code ------------------------------------------------------------------------

struct BadClipCase {
    const char* what;
    size_t samples;
    int channels;
    int frequency;
};

// No world or content folder is needed, as AudioClip::create() takes its samples directly.
class BadGeneratedClip : public testing::TestWithParam<BadClipCase> {};

TEST_P(BadGeneratedClip, IsNoClipWithALogLine) {
    const auto c = GetParam();
    LogCapture log;
    EXPECT_EQ(AudioClip::create("gen", std::vector<float>(c.samples, 0.1f), c.channels, c.frequency),
              nullptr);
    EXPECT_TRUE(log.contains("Audio clip \"gen\""));
}

// Each row has one fault: 99 samples divide evenly into three channels, so only the channel count
// is wrong there, while one sample can't fill a stereo frame.
INSTANTIATE_TEST_SUITE_P(Bad, BadGeneratedClip,
                         testing::Values(BadClipCase{"no channels", 100, 0, 48000},
                                         BadClipCase{"three channels", 99, 3, 48000},
                                         BadClipCase{"no rate", 100, 1, 0},
                                         BadClipCase{"no samples", 0, 1, 48000},
                                         BadClipCase{"half a stereo frame", 1, 2, 48000}),
                         [](const auto& info) { return caseName(info.param.what); });

TEST(GeneratedClip, LengthFollowsItsOwnRate) {
    // 11025 stereo frames at 22050 Hz last 0.5 s. At the mixer's 48000 Hz that is 24000 frames,
    // and samples() counts frames, not single values.
    auto clip = AudioClip::create("beep", std::vector<float>(11025 * 2, 0.2f), 2, 22050);
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);
    EXPECT_EQ(clip->samples(), 24000);
    EXPECT_NEAR(clip->sample(12000, 1), 0.2f, 1e-6f);
}

} // namespace
} // namespace engine
