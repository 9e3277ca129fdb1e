/*
 * Synthesises the car's sounds as mono sample buffers and shares them through engine::Resources.
 * The public methods go through cached(), which looks the name up first and runs a generator only
 * when nothing is found. The generators mix sine waves with smoothed noise, and both loops are
 * shaped so that their end runs into their start.
 */
#include "packages/vehicle/CarSoundClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace vehicle {
namespace {

constexpr int kRate = 22050;

// A small deterministic generator: the same clips every run.
struct Noise {
    uint32_t state;
    // Unsigned overflow wraps, which the generator relies on. The top 24 bits fit a float exactly
    // and are mapped to -1..1, with 1 itself never reached.
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
};

// make is a plain function pointer, so the samples are computed only on a miss. A failed create
// returns null and registers nothing.
std::shared_ptr<engine::AudioClip> cached(const std::string& name, std::vector<float> (*make)()) {
    if (auto c = engine::Resources::load<engine::AudioClip>(name)) return c;
    auto clip = engine::AudioClip::create(name, make(), 1, kRate);
    if (clip) {
        clip->name = name;
        engine::Resources::add(clip);
    }
    return clip;
}

std::vector<float> makeEngine() {
    // One second of a four-cylinder idle hum: a 30 Hz firing pulse and its harmonics. Whole periods
    // only, so the loop has no click.
    const int n = kRate;
    std::vector<float> s(n);
    Noise noise{7u};
    float rumble = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float w = 2.0f * engine::Mathf::PI * 30.0f * t;
        float v = 0.55f * std::sin(w) + 0.3f * std::sin(2 * w + 0.4f) + 0.18f * std::sin(3 * w + 1.1f) +
                  0.1f * std::sin(4 * w + 2.0f) + 0.06f * std::sin(6 * w);
        rumble += (noise.next() - rumble) * 0.05f;
        v += 0.15f * rumble;
        // The sine amplitudes sum to 1.19 and the rumble adds at most 0.15, so samples stay within
        // 0.6 * 1.34 = 0.804 and need no clamp.
        s[i] = 0.6f * v;
    }
    return s;
}

std::vector<float> makeSkid() {
    // Rough noise under a wavering squeal.
    const int n = kRate;
    std::vector<float> s(n);
    Noise noise{11u};
    float low = 0.0f;
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f =
            820.0f + 60.0f * std::sin(2.0f * engine::Mathf::PI * 3.0f * t); // 3 Hz: 3 whole cycles
        // Summing the phase keeps the wave continuous while f swings between 760 and 880 Hz; using
        // f * t directly would bend the pitch further as t grows.
        phase += 2.0f * engine::Mathf::PI * f / kRate;
        low += (noise.next() - low) * 0.3f;
        s[i] = 0.35f * std::sin(phase) + 0.25f * low;
    }
    // Fade the ends into each other so the loop seam does not click.
    const int fade = kRate / 50;
    // The fade covers 441 samples. At i = 0 the result is exactly s[n - fade], the sample that
    // followed the last one kept below, so the wrap carries on the same wave.
    for (int i = 0; i < fade; ++i) {
        const float a = static_cast<float>(i) / fade;
        s[i] = s[i] * a + s[n - fade + i] * (1.0f - a);
    }
    s.resize(static_cast<size_t>(n - fade));
    return s;
}

template <int Strength> std::vector<float> makeCrash() {
    // Heavier crashes last longer and rumble lower.
    const float seconds = 0.25f + 0.35f * Strength;
    // A smaller factor follows the noise more slowly and sounds duller: 0.5 at strength 0, 0.2 at
    // strength 2.
    const float smoothing = 0.5f - 0.15f * Strength;
    const int n = static_cast<int>(seconds * kRate);
    std::vector<float> s(static_cast<size_t>(n));
    Noise noise{101u + Strength};
    float v = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        v += (noise.next() - v) * smoothing;
        const float env = std::exp(-t * (9.0f - 2.5f * Strength));
        const float thud =
            std::sin(2.0f * engine::Mathf::PI * (70.0f - 15.0f * Strength) * t) * std::exp(-t * 12.0f);
        s[i] = std::clamp(0.8f * v * env + 0.6f * thud, -1.0f, 1.0f);
    }
    return s;
}

} // namespace

std::shared_ptr<engine::AudioClip> CarSoundClips::engineLoop() {
    return cached("vehicle_engine_loop", &makeEngine);
}

std::shared_ptr<engine::AudioClip> CarSoundClips::skidLoop() {
    return cached("vehicle_skid_loop", &makeSkid);
}

std::shared_ptr<engine::AudioClip> CarSoundClips::crash(int strength) {
    // Out-of-range values are clamped, so 5 gives the heavy crash. The switch is needed because
    // makeCrash takes its strength at compile time.
    switch (std::clamp(strength, 0, 2)) {
    case 0:
        return cached("vehicle_crash_0", &makeCrash<0>);
    case 1:
        return cached("vehicle_crash_1", &makeCrash<1>);
    default:
        return cached("vehicle_crash_2", &makeCrash<2>);
    }
}

} // namespace vehicle
