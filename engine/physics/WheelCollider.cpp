/*
 * Connects a wheel component to the WheelModel that simulates it. Settings live in def_, which the
 * inline getters read without touching the simulation; most setters write def_, pass the value to
 * the model and copy back what it kept. Live readings such as rpm and ground contact come from
 * model(), which flushes first and gives null when there is no wheel, in which case they return
 * zero or false. Attaching and detaching follow enable and disable.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelModel.h"

namespace engine {

WheelCollider::~WheelCollider() {
    if (system_) system_->detach(this);
}

WheelModel* WheelCollider::model() const {
    if (!system_) return nullptr;
    // Flushed before handle_ is tested, since pending changes may create or replace the wheel.
    system_->flush();
    return handle_ ? system_->physicsWorld().wheel(handle_) : nullptr;
}

WheelHandle WheelCollider::handle() const {
    if (system_) system_->flush();
    return handle_;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    // The owning body can change with pending changes, so owner_ is read only after the flush.
    if (system_) system_->flush();
    return owner_;
}

// Each setter keeps the value the model accepted (it refuses non-finite values and clamps ranges).

void WheelCollider::setCenter(Vector3 c) {
    // This centre is in the object's frame while the model works in the body's, so it isn't passed
    // on directly; refresh() tells the subsystem to place the wheel again.
    def_.center = c;
    if (system_) system_->refresh(this);
}

void WheelCollider::setRadius(float metres) {
    // Stored before model() runs its flush, so a wheel created by that flush can already use the
    // new value. The setters below keep the same order.
    def_.radius = metres;
    if (WheelModel* m = model()) {
        m->setRadius(metres);
        def_.radius = m->radius();
    }
}

void WheelCollider::setMass(float kg) {
    def_.mass = kg;
    if (WheelModel* m = model()) {
        m->setMass(kg);
        def_.mass = m->mass();
    }
}

void WheelCollider::setSuspensionDistance(float metres) {
    def_.suspensionDistance = metres;
    if (WheelModel* m = model()) {
        m->setSuspensionDistance(metres);
        def_.suspensionDistance = m->suspensionDistance();
    }
}

void WheelCollider::setSuspensionSpring(const JointSpring& spring) {
    def_.suspensionSpring = spring;
    if (WheelModel* m = model()) {
        m->setSuspensionSpring(spring);
        def_.suspensionSpring = m->suspensionSpring();
    }
}

void WheelCollider::setWheelDampingRate(float rate) {
    def_.wheelDampingRate = rate;
    if (WheelModel* m = model()) {
        m->setWheelDampingRate(rate);
        def_.wheelDampingRate = m->wheelDampingRate();
    }
}

void WheelCollider::setForwardFriction(const WheelFrictionCurve& curve) {
    def_.forwardFriction = curve;
    if (WheelModel* m = model()) {
        m->setForwardFriction(curve);
        def_.forwardFriction = m->forwardFriction();
    }
}

void WheelCollider::setSidewaysFriction(const WheelFrictionCurve& curve) {
    def_.sidewaysFriction = curve;
    if (WheelModel* m = model()) {
        m->setSidewaysFriction(curve);
        def_.sidewaysFriction = m->sidewaysFriction();
    }
}

void WheelCollider::setMotorTorque(float newtonMetres) {
    def_.motorTorque = newtonMetres;
    if (WheelModel* m = model()) {
        m->setMotorTorque(newtonMetres);
        def_.motorTorque = m->motorTorque();
    }
}

void WheelCollider::setBrakeTorque(float newtonMetres) {
    // Clamped here as well so the range holds without a model: -50 is stored as 0. With a model,
    // its own accepted value replaces this one.
    def_.brakeTorque = std::max(newtonMetres, 0.0f);
    if (WheelModel* m = model()) {
        m->setBrakeTorque(newtonMetres);
        def_.brakeTorque = m->brakeTorque();
    }
}

void WheelCollider::setSteerAngle(float degrees) {
    def_.steerAngle = degrees;
    if (WheelModel* m = model()) {
        m->setSteerAngle(degrees);
        def_.steerAngle = m->steerAngle();
    }
}

float WheelCollider::rpm() const {
    const WheelModel* m = model();
    return m ? m->rpm() : 0.0f;
}

bool WheelCollider::isGrounded() const {
    const WheelModel* m = model();
    return m && m->isGrounded();
}

float WheelCollider::sprungMass() const {
    const WheelModel* m = model();
    return m ? m->sprungMass() : 0.0f;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    const WheelModel* m = model();
    // Filled as a local first, so the caller's hit stays unchanged when there is no contact.
    WheelGroundHit ground;
    if (!m || !m->getGroundHit(ground)) return false;
    hit.point = ground.point;
    hit.normal = ground.normal;
    hit.forwardDir = ground.forwardDir;
    hit.sidewaysDir = ground.sidewaysDir;
    hit.force = ground.force;
    hit.forwardSlip = ground.forwardSlip;
    hit.sidewaysSlip = ground.sidewaysSlip;
    // The model reports a physics handle; game code gets the collider component that the subsystem
    // maps it to.
    hit.collider = system_->colliderOf(ground.collider);
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    if (const WheelModel* m = model()) {
        // The model answers in the physics frame. Its model() call has already flushed, which
        // toShownFrame() relies on.
        m->getWorldPose(position, rotation);
        // The visible wheel goes where its body is drawn, smoothed or not.
        if (owner_) owner_->toShownFrame(position, rotation);
        return;
    }
    // Out of the simulation: the wheel hangs fully extended, unsteered.
    const Transform* t = transform();
    rotation = t->rotation();
    // The centre goes through the whole transform, but the drop is in metres along the rotated up
    // axis, untouched by scale. An unrotated, unscaled object at the origin with centre y = 0.5
    // and suspension distance 0.3 puts the wheel at y = 0.2.
    position = t->transformPoint(def_.center) - rotation * Vector3::up() * def_.suspensionDistance;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                             int stepsAboveThreshold) {
    (void)speedThreshold; // one substep count serves every speed
    // The setting belongs to the world, so an unregistered wheel can still change it through its
    // object's world. Counts of 5 and 12 give 12 for every wheel there, and a later call from
    // another wheel replaces it.
    auto* s = system_ ? system_ : PhysicsSubsystem::of(gameObject()->world());
    if (s) s->physicsWorld().setWheelSubsteps(std::max(stepsBelowThreshold, stepsAboveThreshold));
}

void WheelCollider::onEnable() {
    // A world without a physics subsystem leaves the wheel unregistered, and it keeps working from
    // its stored settings.
    if (auto* s = PhysicsSubsystem::of(gameObject()->world())) s->attach(this);
}

void WheelCollider::onDisable() {
    if (system_) system_->detach(this);
}

} // namespace engine
