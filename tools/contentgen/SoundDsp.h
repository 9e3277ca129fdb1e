/*
 * Provides the steps a sound passes through: a buffer starts as silence() or noise(), tone() and
 * mixIn() add layers to it, filters and envelopes work on it in place, and write() scales and
 * stores it. Mixing is plain addition with no limit, so samples may pass 1 until write() brings
 * the peak down.
 */
#pragma once
// Small synthesis helpers shared by the sound generators: buffers, envelopes, filters, mixing and
// the WAV writer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/WavCodec.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/SoundGenerator.h"

namespace contentgen::dsp {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kRate = static_cast<float>(SoundGenerator::kRate);

using Buffer = std::vector<float>;

inline Buffer silence(float seconds) {
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0f);
}
inline float at(size_t i) {
    return static_cast<float>(i) / kRate;
}

// Attack / exponential decay envelope.
inline float env(float t, float attack, float decay) {
    // Rises linearly to 1 at `attack`, then falls to about 0.37 after each further `decay`
    // seconds. An attack of 0 skips the division and starts at full level.
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds a tone with a few harmonics, starting at `start` seconds.
inline void tone(Buffer& b, float start, float freq, float len, float amp, float attack, float decay,
                 int harmonics = 1, float harmonicFall = 0.5f) {
    // Time counts from the tone's own start, so each harmonic begins at phase zero. Samples past
    // the end of the buffer are dropped. Three harmonics with a fall of 0.35 have strengths 1,
    // 0.35 and 0.1225.
    const size_t s0 = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(len * kRate);
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        const float t = at(i);
        float v = 0, a = 1;
        for (int h = 1; h <= harmonics; ++h) {
            v += a * std::sin(2 * kPi * freq * static_cast<float>(h) * t);
            a *= harmonicFall;
        }
        b[s0 + i] += amp * v * env(t, attack, decay);
    }
}

// One-pole low-pass, cutoff in Hz.
inline void lowpass(Buffer& b, float cutoff) {
    const float a = 1.0f - std::exp(-2 * kPi * cutoff / kRate);
    float y = 0;
    for (float& v : b)
        v = y += a * (v - y);
}

inline void highpass(Buffer& b, float cutoff) {
    // Subtracts a low-passed copy, which leaves what the low-pass removed.
    Buffer low = b;
    lowpass(low, cutoff);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] -= low[i];
}

inline Buffer noise(float seconds, uint64_t seed) {
    Rng rng(seed);
    Buffer b = silence(seconds);
    for (float& v : b)
        v = rng.range(-1, 1);
    return b;
}

inline void mixIn(Buffer& dst, const Buffer& src, float start, float gain) {
    const size_t s0 = static_cast<size_t>(start * kRate);
    for (size_t i = 0; i < src.size() && s0 + i < dst.size(); ++i)
        dst[s0 + i] += src[i] * gain;
}

inline void shape(Buffer& b, float attack, float decay) {
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= env(at(i), attack, decay);
}

inline void fadeOut(Buffer& b, float seconds) {
    const size_t n = std::min(b.size(), static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// Makes a buffer loop cleanly: its tail is cross-faded into its head, then dropped.
inline Buffer seamless(const Buffer& b, float fadeSeconds) {
    // The first output sample is the one that followed the last kept sample, so the jump back to
    // the start is continuous. The result is shorter by the fade: 1.7 s with a 0.2 s fade gives
    // 1.5 s. A buffer no longer than two fades comes back unchanged.
    const size_t f = static_cast<size_t>(fadeSeconds * kRate);
    if (b.size() <= 2 * f) return b;
    Buffer out(b.begin(), b.end() - static_cast<std::ptrdiff_t>(f));
    for (size_t i = 0; i < f; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(f);
        out[i] = out[i] * t + b[b.size() - f + i] * (1 - t);
    }
    return out;
}

inline void normalise(Buffer& b, float peak) {
    // Quiet buffers are raised as well as loud ones lowered, so earlier gains matter only relative
    // to each other. Near silence is left alone to avoid dividing by almost nothing.
    float m = 0;
    for (float v : b)
        m = std::max(m, std::abs(v));
    if (m > 1e-6f)
        for (float& v : b)
            v *= peak / m;
}

inline void write(ContentOutput& out, const std::string& name, Buffer b, float peak = 0.8f,
                  int channels = 1) {
    normalise(b, peak);
    out.writeBytes("sounds/" + name + ".wav", engine::WavCodec::encode(b, channels, SoundGenerator::kRate));
}

} // namespace contentgen::dsp
