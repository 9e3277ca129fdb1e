/*
 * Makes repeatable pseudo-random fields from a hash of integer grid points and a seed, with no
 * stored state. The lattice helper blends the hashes of the four corners around a point; the plain
 * and tiled entry points differ in the period they give it. The fbm variants add such layers and
 * divide by their total weight.
 */
#include "tools/contentgen/Noise.h"

#include <cmath>

namespace contentgen {
namespace {

// Slope is zero at 0 and 1, so neighbouring cells join without a crease.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// C++ remainders keep the sign, so wrap(-1, 8) must add the period to give 7. Period 0 means no
// wrapping.
int wrap(int v, int period) {
    if (period <= 0) return v;
    int m = v % period;
    return m < 0 ? m + period : m;
}

float lattice(float x, float y, int px, int py, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
    const float a = Noise::hash2(x0, y0, seed), b = Noise::hash2(x1, y0, seed);
    const float c = Noise::hash2(x0, y1, seed), d = Noise::hash2(x1, y1, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

} // namespace

float Noise::hash2(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float Noise::value2(float x, float y, uint32_t seed) {
    return lattice(x, y, 0, 0, seed);
}

float Noise::fbm2(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0, f = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value2(x * f, y * f, seed + static_cast<uint32_t>(o) * 1013u);
        norm += amp;
        amp *= 0.5f;
        f *= 2.0f;
    }
    return norm > 0 ? sum / norm : 0.0f;
}

float Noise::value2Tiled(float x, float y, int periodX, int periodY, uint32_t seed) {
    return lattice(x, y, periodX, periodY, seed);
}

float Noise::fbm2Tiled(float x, float y, int periodX, int periodY, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    int f = 1;
    for (int o = 0; o < octaves; ++o) {
        // The period grows with the frequency, so each octave repeats over the same span.
        sum += amp * lattice(x * static_cast<float>(f), y * static_cast<float>(f), periodX * f, periodY * f,
                             seed + static_cast<uint32_t>(o) * 1013u);
        norm += amp;
        amp *= 0.5f;
        f *= 2;
    }
    return norm > 0 ? sum / norm : 0.0f;
}

} // namespace contentgen
