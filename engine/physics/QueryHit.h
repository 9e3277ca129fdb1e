#pragma once

#include "engine/core/Math.h"
#include "engine/physics/PhysicsHandle.h"

namespace engine {

// One hit of a ray cast or sphere cast.
struct QueryHit {
    Vector3 point;         // m, world: where the ray (or the swept sphere's surface) touched
    Vector3 normal;        // unit, world: surface normal at the hit, facing the caster
    float distance = 0.0f; // m along the cast direction; for sphere casts, how far the centre travelled
    ColliderHandle collider;
    BodyHandle body;
    int triangleIndex = -1; // triangle of a mesh collider (order of CollisionMesh indices), else -1
    // First UV set interpolated at the hit on triangle-mesh colliders that carry UVs; else zero.
    Vector2 textureCoord;
};

} // namespace engine
