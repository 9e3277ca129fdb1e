#pragma once
// Everything a collider is created with; every field has a usable default.

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/CollisionMesh.h"

namespace engine {

enum class ColliderShape { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

struct ColliderDef {
    ColliderShape shape = ColliderShape::Box;
    Vector3 center;        // m, in the body's frame
    Quaternion rotation;   // in the body's frame (a child object's local rotation)
    Vector3 size{1, 1, 1}; // box edge lengths, m
    float radius = 0.5f;   // sphere and capsule, m
    float height = 2.0f;   // capsule, end to end including the caps, m
    int direction = 1;     // capsule axis in the collider's frame: 0 x, 1 y, 2 z
    // ConvexMesh and TriangleMesh. A triangle mesh belongs on a static body; on a moving body its
    // convex hull is used instead (with a logged warning).
    std::shared_ptr<const CollisionMesh> mesh;
    Vector3 meshScale{1, 1, 1};
    bool isTrigger = false; // reports overlaps, pushes nothing
    bool enabled = true;
    int layer = 0;           // 0..31, filtered through the world's layer collision matrix
    float friction = 0.6f;   // combined with the other collider's by averaging
    float bounciness = 0.0f; // restitution 0..1, combined by averaging
    int64_t userId = 0;      // the owner's id, for the component layer
    void* userData = nullptr;
};

} // namespace engine
