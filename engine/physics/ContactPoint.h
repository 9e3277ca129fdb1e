#pragma once

#include "engine/core/Math.h"

namespace engine {

struct ContactPoint {
    Vector3 point;           // m, world
    Vector3 normal;          // unit, world; points from the event's second collider towards its first
    float separation = 0.0f; // m; negative while penetrating
};

} // namespace engine
