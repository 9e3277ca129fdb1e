#include "tools/contentgen/Rng.h"

namespace contentgen {

uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform() {
    // 24 random bits: every value is exactly representable as a float below 1.
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

int Rng::rangeInt(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(hiExclusive - lo);
    return lo + static_cast<int>(next() % span);
}

} // namespace contentgen
