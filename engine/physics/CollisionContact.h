#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;

// One contact point of a Collision, seen from the object receiving the callback.
struct CollisionContact {
    Vector3 point;                    // m, world
    Vector3 normal;                   // unit, world: from the other collider towards this one
    float separation = 0.0f;          // m; negative while penetrating
    Collider* thisCollider = nullptr; // the receiving side's collider
    Collider* otherCollider = nullptr;
};

} // namespace engine
