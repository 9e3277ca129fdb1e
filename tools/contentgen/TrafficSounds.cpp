#include "tools/contentgen/TrafficSounds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/WavCodec.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/SoundDsp.h"
#include "tools/contentgen/SoundGenerator.h"

namespace contentgen {
namespace {

using namespace dsp;

// Short bursts of bright noise at random times: burning wood and paint, or falling debris.
void crackles(Buffer& b, float from, float to, int count, float gain, uint64_t seed) {
    Rng rng(seed);
    Buffer n = noise(0.03f, seed + 1);
    highpass(n, 2500);
    for (int k = 0; k < count; ++k) {
        const size_t s0 = static_cast<size_t>(rng.range(from, to) * kRate);
        const float amp = gain * rng.range(0.2f, 1.0f), decay = rng.range(0.002f, 0.008f);
        for (size_t i = 0; i < n.size() && s0 + i < b.size(); ++i)
            b[s0 + i] += amp * n[i] * env(at(i), 0.0005f, decay);
    }
}

// A horn note: a buzzy stack of harmonics per pitch, with a quick swell and release.
void hornNote(Buffer& b, float start, float len, std::initializer_list<float> pitches, int harmonics,
              float scoop) {
    const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(len * kRate);
    std::vector<float> phase(pitches.size(), 0.0f);
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        const float t = at(i);
        // Air horns start a little flat and settle onto their pitch.
        const float bend = 1.0f - scoop * std::exp(-t / 0.06f);
        float v = 0;
        size_t k = 0;
        for (float f : pitches) {
            phase[k] += 2 * kPi * f * bend / kRate;
            for (int h = 1; h <= harmonics; ++h)
                v += std::sin(phase[k] * static_cast<float>(h)) / static_cast<float>(h);
            ++k;
        }
        const float e = std::min(1.0f, t / 0.025f) * std::clamp((len - t) / 0.07f, 0.0f, 1.0f);
        b[s0 + i] += v * e;
    }
}

} // namespace

void TrafficSounds::writeAll(ContentOutput& out) {
    {
        Buffer b = silence(1.1f);
        hornNote(b, 0.0f, 1.05f, {220.0f, 277.0f}, 9, 0.06f);
        lowpass(b, 2600);
        write(out, "horn_truck", b, 0.8f);
    }
    {
        Buffer b = silence(0.5f);
        hornNote(b, 0.0f, 0.17f, {470.0f, 590.0f}, 5, 0.0f);
        hornNote(b, 0.25f, 0.2f, {470.0f, 590.0f}, 5, 0.0f);
        lowpass(b, 3200);
        write(out, "horn_compact", b, 0.75f);
    }
    {
        // Fire: a low roar that swells and falls with whole cycles over the loop, and crackling.
        const float len = 3.0f, fade = 0.3f;
        Buffer roar = noise(len + fade, 81);
        lowpass(roar, 350);
        lowpass(roar, 700);
        Buffer hiss = noise(len + fade, 82);
        highpass(hiss, 1800);
        lowpass(hiss, 5000);
        Buffer b = silence(len + fade);
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = at(i);
            const float swell =
                0.75f + 0.15f * std::sin(2 * kPi * t / len) + 0.1f * std::sin(2 * kPi * 3 * t / len + 1.3f);
            b[i] = roar[i] * 3.0f * swell + hiss[i] * 0.12f;
        }
        crackles(b, 0.0f, len + fade, 90, 0.9f, 83);
        write(out, "fire_loop", seamless(b, fade), 0.7f);
    }
    {
        // Explosion: a falling boom, a blast of noise with a long rumbling tail, then debris.
        Buffer b = silence(2.6f);
        float phase = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = at(i);
            phase += 2 * kPi * (32.0f + 55.0f * std::exp(-t / 0.25f)) / kRate;
            b[i] += 1.2f * std::sin(phase) * env(t, 0.004f, 0.55f);
        }
        Buffer blast = noise(2.6f, 91);
        lowpass(blast, 1400);
        Buffer rumble = noise(2.6f, 92);
        lowpass(rumble, 220);
        lowpass(rumble, 220);
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = at(i);
            b[i] += blast[i] * 1.4f * env(t, 0.002f, 0.22f) + rumble[i] * 6.0f * env(t, 0.05f, 0.9f);
        }
        crackles(b, 0.08f, 1.6f, 45, 0.5f, 93);
        const size_t tail = static_cast<size_t>(0.2f * kRate);
        for (size_t i = 0; i < tail; ++i)
            b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(tail);
        write(out, "explosion", b, 0.95f);
    }
}

} // namespace contentgen
