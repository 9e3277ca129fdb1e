#pragma once
// A small seeded random source (splitmix64). Content must come out the same on every machine, so the
// generator never uses std:: distributions, whose results differ between standard libraries.

#include <cstdint>

namespace contentgen {

class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

    uint64_t next();
    // Uniform in [0, 1).
    float uniform();
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // Uniform integer in [lo, hiExclusive); lo when the range is empty.
    int rangeInt(int lo, int hiExclusive);
    bool chance(float p) { return uniform() < p; }

private:
    uint64_t state_;
};

} // namespace contentgen
