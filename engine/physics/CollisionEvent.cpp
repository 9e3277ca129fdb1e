/*
 * Mirrors a collision event to the other side's view: the two sides swap, and normals, relative
 * velocity and impulse change sign.
 */
#include "engine/physics/CollisionEvent.h"

namespace engine {

CollisionEvent CollisionEvent::flipped() const {
    CollisionEvent e = *this;
    std::swap(e.colliderA, e.colliderB);
    std::swap(e.bodyA, e.bodyB);
    std::swap(e.endA, e.endB);
    for (ContactPoint& c : e.contacts)
        c.normal = -c.normal;
    e.relativeVelocity = -relativeVelocity;
    e.impulse = -impulse;
    return e;
}

} // namespace engine
