#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// One hit of Physics::Raycast, RaycastAll, Linecast or SphereCast.
struct RaycastHit {
    Vector3 point;         // m, world: where the ray (or the swept sphere's surface) touched
    Vector3 normal;        // unit, world: surface normal at the hit, facing the caster
    float distance = 0.0f; // m along the cast; for sphere casts, how far the centre travelled
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the collider's body; null for a static collider
    Transform* transform = nullptr; // the body's transform, else the collider's
    int triangleIndex = -1;         // triangle of a MeshCollider (order of the mesh's sub-meshes), else -1
    // The mesh's first UV set interpolated at the hit, on non-convex MeshColliders with UVs; else zero.
    Vector2 textureCoord;
};

} // namespace engine
