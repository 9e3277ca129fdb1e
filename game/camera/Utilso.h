#pragma once
// Small helpers of the free roadside view: a cheap horizontal distance and the random draws that
// pick the next roadside spot.

#include "engine/core/Math.h"

namespace game {

class Utilso {
public:
    Utilso() = delete;

    // Horizontal Manhattan distance |b.x - a.x| + |b.z - a.z|, in metres; height is ignored.
    static float DistanceFast(engine::Vector3 a, engine::Vector3 b);
    // A uniform random integer in [0, max).
    static int nbRandom(int max);
    // +1 or -1 with equal odds.
    static int nbRandomSens();
};

} // namespace game
