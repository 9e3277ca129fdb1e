#pragma once

#include "engine/core/Math.h"
#include "engine/physics/PhysicsHandle.h"

namespace engine {

// Where a grounded wheel touches the ground, and how its tyre behaves there (last step).
struct WheelGroundHit {
    Vector3 point;       // m, world: the tyre's contact point on the ground
    Vector3 normal;      // unit, world: ground normal
    Vector3 forwardDir;  // unit, world: rolling direction in the ground plane (steering included)
    Vector3 sidewaysDir; // unit, world: the wheel's right in the ground plane
    float force = 0.0f;  // N: suspension load pressing the tyre onto the ground
    // (ground speed - wheel surface speed) / max(|ground speed|, 1 m/s): positive while braking,
    // negative while accelerating; about ±1 when locked or spinning against the motion.
    float forwardSlip = 0.0f;
    // Slip angle in radians: atan2(lateral speed, max(|forward speed|, 1 m/s)); positive while the
    // contact slides towards sidewaysDir. Straight rolling is near 0, a slide 0.3 and more.
    float sidewaysSlip = 0.0f;
    ColliderHandle collider;
    BodyHandle body; // the ground's body
};

} // namespace engine
