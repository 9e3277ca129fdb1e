/*
 * Ties a collider component to the physics subsystem: enabling attaches it, disabling or
 * destroying detaches it, and a changed setting asks for a refresh. The pointer system_ steers all
 * of this: while it is null, changes are just stored for later. Reads of the handle or the owning
 * body flush the subsystem first, so that pending work is done before the answer is given.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

// Covers a collider destroyed while still registered, which would otherwise leave the subsystem
// holding a dangling pointer.
Collider::~Collider() {
    if (system_) system_->detach(this);
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (system_) system_->refresh(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (system_) system_->flush();
    return owner_;
}

ColliderHandle Collider::handle() const {
    if (system_) system_->flush();
    return handle_;
}

Bounds Collider::bounds() const {
    ColliderHandle h = handle();
    // Past this check system_ is used without a test, so a non-null handle must imply a registered
    // collider.
    if (!h) return Bounds{transform()->position(), {}};
    return system_->physicsWorld().colliderBounds(h);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const {
    ColliderHandle h = handle();
    if (!h) return false;
    // Asks for all hits, since another collider may lie in front of this one; layers and triggers
    // are left unfiltered, so the handle alone decides.
    for (const QueryHit& hit :
         system_->physicsWorld().raycastAll(ray.origin, ray.direction, maxDistance, PhysicsWorld::AllLayers,
                                            QueryTriggerInteraction::Collide)) {
        if (hit.collider != h) continue;
        hitInfo = system_->toRaycastHit(hit);
        return true;
    }
    return false;
}

void Collider::onEnable() {
    if (auto* s = PhysicsSubsystem::of(gameObject()->world())) s->attach(this);
}

void Collider::onDisable() {
    if (system_) system_->detach(this);
}

} // namespace engine
