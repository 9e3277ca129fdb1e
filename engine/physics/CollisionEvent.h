#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ContactPhase.h"
#include "engine/physics/ContactPoint.h"
#include "engine/physics/PhysicsHandle.h"

namespace engine {

// Two solid colliders started, kept or stopped touching. Reported once per collider pair per step,
// seen from A; flipped() gives B's view.
struct CollisionEvent {
    ContactPhase phase = ContactPhase::Enter;
    ColliderHandle colliderA;
    ColliderHandle colliderB;
    BodyHandle bodyA;
    BodyHandle bodyB;
    std::vector<ContactPoint> contacts; // Enter and Stay; normals point from B towards A
    // m/s: velocity of B minus velocity of A at the contacts. On Enter it is taken before the solver
    // ran, so its length is the closing speed of the impact; on Stay it is the current one.
    Vector3 relativeVelocity;
    Vector3 impulse;                             // N·s: total impulse the solver applied to A in this step
    PairEndCause endA = PairEndCause::Separated; // Exit only
    PairEndCause endB = PairEndCause::Separated; // Exit only

    CollisionEvent flipped() const;
};

} // namespace engine
