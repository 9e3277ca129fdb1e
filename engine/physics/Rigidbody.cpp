/*
 * Links a body component to its counterpart in the physics world. Fields hold the settings, and
 * definition() gathers them with the requested pose into a BodyDef. Nearly every accessor goes
 * through body(), which flushes pending changes and then gives the handle; a null handle means
 * reads fall back to stored fields or the transform, while forces and moves are dropped. Setters
 * store first and forward second, so the value survives when there is no body. requestedPose() and
 * toShownFrame() keep the smoothed pose on the transform apart from the physics pose.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSubsystem.h"

namespace engine {

// Covers a component destroyed while still registered, so the subsystem isn't left with a dangling
// pointer.
Rigidbody::~Rigidbody() {
    if (system_) system_->detach(this);
}

BodyHandle Rigidbody::body() const {
    // The flush must come before body_ is read, because bringing pending changes in can alter the
    // handle. It also means that a const getter may do real work.
    if (system_) system_->flush();
    return body_;
}

BodyHandle Rigidbody::handle() const {
    return body();
}

BodyDef Rigidbody::definition() const {
    BodyDef d;
    d.isKinematic = isKinematic_;
    d.mass = mass_;
    d.drag = drag_;
    d.angularDrag = angularDrag_;
    d.useGravity = useGravity_;
    d.constraints = constraints_;
    d.centerOfMass = centerOfMass_;
    // The physics world only learns whether to interpolate; Interpolate and Extrapolate both
    // become true here.
    d.interpolate = interpolation_ != RigidbodyInterpolation::None;
    // Taken through requestedPose() rather than straight from the transform, so a smoothed pose is
    // never fed back as the body's real one.
    requestedPose(d.position, d.rotation);
    d.velocity = velocity_;
    d.angularVelocity = angularVelocity_;
    return d;
}

void Rigidbody::requestedPose(Vector3& p, Quaternion& q) const {
    p = transform()->position();
    q = transform()->rotation();
    if (!smoothed_) return;
    // The comparison is exact: a value still equal to what smoothing wrote was not touched since.
    // With shown x = 1.9 and synced x = 2.0, an untouched transform asks for 2.0, while one moved
    // to 5 asks for 5. Position and rotation are judged separately, so turning the object doesn't
    // also move it to the lagging position.
    if (p == shownPosition_) p = syncedPosition_;
    if (q == shownRotation_) q = syncedRotation_;
}

void Rigidbody::toShownFrame(Vector3& p, Quaternion& q) const {
    // Reads body_ directly, without a flush, so the caller must have flushed already, as
    // WheelCollider::GetWorldPose does through model().
    BodyHandle h = body_;
    if (!smoothed_ || !h) return;
    const PhysicsWorld& w = system_->physicsWorld();
    // The rotation that takes the physics orientation to the shown one. The offset from the body
    // is turned by it and re-attached at the shown position: unrotated, with the body at x = 2
    // shown at 1.9, a point at x = 3 lands at 2.9.
    const Quaternion turn = shownRotation_ * w.rotation(h).inverse();
    p = shownPosition_ + turn * (p - w.position(h));
    q = turn * q;
}

// Settings: the body's (sanitised) value while in the simulation, else the stored one.

float Rigidbody::mass() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().mass(h) : mass_;
}

void Rigidbody::setMass(float kg) {
    mass_ = kg;
    if (BodyHandle h = body()) {
        system_->physicsWorld().setMass(h, kg);
        // Read back so that mass_ holds the value the world accepted, which is what definition()
        // hands over if the body is built again. Drag and angular drag do the same.
        mass_ = system_->physicsWorld().mass(h);
    }
}

float Rigidbody::drag() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().drag(h) : drag_;
}

void Rigidbody::setDrag(float d) {
    drag_ = d;
    if (BodyHandle h = body()) {
        system_->physicsWorld().setDrag(h, d);
        drag_ = system_->physicsWorld().drag(h);
    }
}

float Rigidbody::angularDrag() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().angularDrag(h) : angularDrag_;
}

void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = d;
    if (BodyHandle h = body()) {
        system_->physicsWorld().setAngularDrag(h, d);
        angularDrag_ = system_->physicsWorld().angularDrag(h);
    }
}

bool Rigidbody::useGravity() const {
    return useGravity_;
}

void Rigidbody::setUseGravity(bool use) {
    useGravity_ = use;
    if (BodyHandle h = body()) system_->physicsWorld().setUseGravity(h, use);
}

bool Rigidbody::isKinematic() const {
    return isKinematic_;
}

void Rigidbody::setIsKinematic(bool kinematic) {
    // An unchanged value returns before body(), so it causes no flush and no call into the world.
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (BodyHandle h = body()) system_->physicsWorld().setKinematic(h, kinematic);
}

uint32_t Rigidbody::constraints() const {
    return constraints_;
}

void Rigidbody::setConstraints(uint32_t c) {
    // Bits outside FreezeAll are dropped before storing, so the getter and the body see the same
    // mask.
    constraints_ = c & RigidbodyConstraints::FreezeAll;
    if (BodyHandle h = body()) system_->physicsWorld().setConstraints(h, constraints_);
}

void Rigidbody::setInterpolation(RigidbodyInterpolation mode) {
    interpolation_ = mode;
    if (BodyHandle h = body())
        system_->physicsWorld().setInterpolation(h, mode != RigidbodyInterpolation::None);
}

Vector3 Rigidbody::centerOfMass() const {
    BodyHandle h = body();
    // Without a body the colliders' centre isn't computed, so an unset centre reads as zero.
    return h ? system_->physicsWorld().centerOfMass(h) : centerOfMass_.value_or(Vector3{});
}

void Rigidbody::setCenterOfMass(Vector3 local) {
    centerOfMass_ = local;
    if (BodyHandle h = body()) system_->physicsWorld().setCenterOfMass(h, local);
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMass_.reset();
    if (BodyHandle h = body()) system_->physicsWorld().resetCenterOfMass(h);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    BodyHandle h = body();
    if (h) return system_->physicsWorld().worldCenterOfMass(h);
    // The offset is rotated but not scaled by the transform.
    return transform()->position() + transform()->rotation() * centerOfMass_.value_or(Vector3{});
}

Vector3 Rigidbody::inertiaTensor() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().inertiaTensor(h) : Vector3{};
}

// State.

Vector3 Rigidbody::velocity() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().velocity(h) : velocity_;
}

void Rigidbody::setVelocity(Vector3 v) {
    velocity_ = v;
    if (BodyHandle h = body()) system_->physicsWorld().setVelocity(h, v);
}

Vector3 Rigidbody::angularVelocity() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().angularVelocity(h) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    if (BodyHandle h = body()) system_->physicsWorld().setAngularVelocity(h, w);
}

Vector3 Rigidbody::position() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().position(h) : transform()->position();
}

void Rigidbody::setPosition(Vector3 p) {
    // The transform is written before body() flushes, so the flush already sees the new position.
    transform()->setPosition(p);
    if (BodyHandle h = body()) {
        system_->physicsWorld().setPosition(h, p);
        // Records the pose both sides now agree on, taken from the transform as it reports it.
        // Clearing hasChanged then keeps this teleport from looking like a fresh move made through
        // the transform.
        syncedPosition_ = transform()->position();
        transform()->hasChanged = false;
    }
}

Quaternion Rigidbody::rotation() const {
    BodyHandle h = body();
    return h ? system_->physicsWorld().rotation(h) : transform()->rotation();
}

void Rigidbody::setRotation(Quaternion q) {
    transform()->setRotation(q);
    if (BodyHandle h = body()) {
        system_->physicsWorld().setRotation(h, q);
        syncedRotation_ = transform()->rotation();
        transform()->hasChanged = false;
    }
}

// Forces and moves.

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (BodyHandle h = body()) system_->physicsWorld().addForce(h, force, mode);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    if (BodyHandle h = body()) system_->physicsWorld().addRelativeForce(h, force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (BodyHandle h = body()) system_->physicsWorld().addTorque(h, torque, mode);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    if (BodyHandle h = body()) system_->physicsWorld().addRelativeTorque(h, torque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
    if (BodyHandle h = body()) system_->physicsWorld().addForceAtPosition(h, force, worldPosition, mode);
}

void Rigidbody::MovePosition(Vector3 p) {
    BodyHandle h = body();
    if (!h) return;
    movePosition_ = p;
    PhysicsWorld& w = system_->physicsWorld();
    // moveKinematic takes a whole pose, so the rotation target stored by an earlier MoveRotation
    // is passed along. Calling MovePosition(p) and then MoveRotation(q) ends with p and q
    // together; using the current pose instead would cancel the first call.
    w.moveKinematic(h, p, moveRotation_.value_or(w.rotation(h)));
}

void Rigidbody::MoveRotation(Quaternion q) {
    BodyHandle h = body();
    if (!h) return;
    moveRotation_ = q;
    PhysicsWorld& w = system_->physicsWorld();
    w.moveKinematic(h, movePosition_.value_or(w.position(h)), q);
}

void Rigidbody::WakeUp() {
    if (BodyHandle h = body()) system_->physicsWorld().wakeUp(h);
}

void Rigidbody::Sleep() {
    if (BodyHandle h = body()) system_->physicsWorld().sleep(h);
}

bool Rigidbody::IsSleeping() const {
    BodyHandle h = body();
    // A body out of the simulation counts as asleep.
    return h ? system_->physicsWorld().isSleeping(h) : true;
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    BodyHandle h = body();
    if (h) return system_->physicsWorld().pointVelocity(h, worldPoint);
    // Linear velocity plus spin about the centre of mass: 2 rad/s at 3 m from the axis adds 6 m/s.
    return velocity_ + Vector3::cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(Vector3 localPoint) const {
    return GetPointVelocity(transform()->transformPoint(localPoint));
}

void Rigidbody::onEnable() {
    if (auto* s = PhysicsSubsystem::of(gameObject()->world())) s->attach(this);
}

void Rigidbody::onDisable() {
    if (system_) system_->detach(this);
}

} // namespace engine
