#pragma once
// Everything a body is created with; every field has a usable default.

#include <cstdint>
#include <optional>

#include "engine/core/Math.h"

namespace engine {

// Bits of BodyDef::constraints, with the values scene files use. Axes are world axes.
namespace RigidbodyConstraints {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t FreezePositionX = 1u << 1;
inline constexpr uint32_t FreezePositionY = 1u << 2;
inline constexpr uint32_t FreezePositionZ = 1u << 3;
inline constexpr uint32_t FreezeRotationX = 1u << 4;
inline constexpr uint32_t FreezeRotationY = 1u << 5;
inline constexpr uint32_t FreezeRotationZ = 1u << 6;
inline constexpr uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr uint32_t FreezeAll = FreezePosition | FreezeRotation;
} // namespace RigidbodyConstraints

struct BodyDef {
    // A static body has colliders only: it never moves by itself and nothing pushes it.
    bool isStatic = false;
    // A kinematic body moves only where it is put (moveKinematic) and pushes dynamic bodies aside.
    bool isKinematic = false;
    float mass = 1.0f;         // kg
    float drag = 0.0f;         // 1/s: velocity *= 1 / (1 + drag * dt) each step
    float angularDrag = 0.05f; // 1/s: the same for the angular velocity
    bool useGravity = true;
    uint32_t constraints = RigidbodyConstraints::None;
    // Local centre of mass (m); empty = computed from the colliders, assuming uniform density.
    std::optional<Vector3> centerOfMass;
    // Keep the previous step's pose so drawing can interpolate between steps.
    bool interpolate = false;
    Vector3 position;        // m, world
    Quaternion rotation;     // world
    Vector3 velocity;        // m/s, world, initial
    Vector3 angularVelocity; // rad/s, world, initial
    void* userData = nullptr;
    int64_t userIndex = 0;
};

} // namespace engine
