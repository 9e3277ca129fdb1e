#pragma once
// Seeded random numbers (xorshift128), so a run with --seed repeats exactly.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void initState(uint32_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Float in [min, max] (both ends included).
    static float range(float min, float max);
    // Float in [0, 1].
    static float value();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();
    static Quaternion rotation();

private:
    static uint32_t next();
};

} // namespace engine
