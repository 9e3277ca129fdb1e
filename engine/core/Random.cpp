/*
 * Draws all values from one shared four-word state, which initState fills from a seed and next()
 * advances one step at a time. The integer and float helpers take at most one draw; the vector and
 * rotation helpers build on the float range. Because the state is shared, an added or dropped draw
 * shifts the values that follow.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
uint32_t s_state[4] = {123456789u, 362436069u, 521288629u, 88675123u};
}

void Random::initState(uint32_t seed) {
    // Spread the seed over the four words the way a linear congruential generator would.
    s_state[0] = seed;
    // Adding i keeps the four words from all being zero, a state next() could not leave: seed 0
    // gives 0, then 1.
    for (int i = 1; i < 4; ++i)
        s_state[i] = 1812433253u * (s_state[i - 1] ^ (s_state[i - 1] >> 30)) + i;
}

uint32_t Random::next() {
    uint32_t t = s_state[0] ^ (s_state[0] << 11);
    s_state[0] = s_state[1];
    s_state[1] = s_state[2];
    s_state[2] = s_state[3];
    s_state[3] = s_state[3] ^ (s_state[3] >> 19) ^ t ^ (t >> 8);
    return s_state[3];
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // In 64 bits: the span of a full int range does not fit an int.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // For (-2, 3) the span is 5, so remainders 0 to 4 give -2 to 2.
    return static_cast<int>(minInclusive + static_cast<int64_t>(next() % span));
}

float Random::value() {
    return static_cast<float>(next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        // Points in the cube but outside the sphere are redrawn, which keeps the spread even.
        Vector3 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        // A vector this close to zero has no reliable direction to normalise, so it is redrawn.
        if (v.sqrMagnitude() > 1e-6f) return v.normalized();
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion Random::rotation() {
    return Quaternion::euler(range(0.0f, 360.0f), range(0.0f, 360.0f), range(0.0f, 360.0f));
}

} // namespace engine
