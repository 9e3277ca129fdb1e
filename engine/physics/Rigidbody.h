#pragma once
// A simulated body on its object: the colliders on the object and below it (down to the next
// Rigidbody) are its shape. Before each physics step a moved transform moves the body (a kinematic
// body travels there and pushes dynamic ones aside, a dynamic one is placed there); after the step
// the body's pose is written to the transform. Settings keep their values while the component is
// disabled or its object inactive (the body is then out of the simulation); velocities too.
//
// Interpolation smooths only what the transform shows between the frame's physics steps (see
// PhysicsSubsystem); position(), rotation(), queries, contacts and wheels keep the physics pose.
//
// Units: m, kg, s; angular velocities in rad/s about world axes.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/BodyDef.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/RigidbodyInterpolation.h"

namespace engine {

class Collider;
class PhysicsSubsystem;
class WheelCollider;

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const; // kg
    void setMass(float kg);
    float drag() const; // 1/s: velocity *= 1 / (1 + drag * dt) each step
    void setDrag(float drag);
    float angularDrag() const; // 1/s, the same for the angular velocity
    void setAngularDrag(float drag);
    bool useGravity() const;
    void setUseGravity(bool use);
    bool isKinematic() const;
    void setIsKinematic(bool kinematic);
    // RigidbodyConstraints bits (FreezePositionX ... FreezeAll); world axes.
    uint32_t constraints() const;
    void setConstraints(uint32_t rigidbodyConstraints);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void setInterpolation(RigidbodyInterpolation mode);

    // Local centre of mass (m): computed from the colliders (uniform density) until set.
    Vector3 centerOfMass() const;
    void setCenterOfMass(Vector3 local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    Vector3 inertiaTensor() const; // principal moments, kg·m²

    Vector3 velocity() const; // m/s
    void setVelocity(Vector3 v);
    Vector3 angularVelocity() const; // rad/s
    void setAngularVelocity(Vector3 radiansPerSecond);
    // The body's pose; setting it teleports the body and its transform.
    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);

    // Forces act in the next step. Ignored on kinematic bodies and while out of the simulation.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);
    // Kinematic bodies travel there during the next step, pushing what is in the way; dynamic ones
    // are placed there. The transform follows after the step.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    void WakeUp();
    void Sleep();
    bool IsSleeping() const;
    Vector3 GetPointVelocity(Vector3 worldPoint) const;         // m/s
    Vector3 GetRelativePointVelocity(Vector3 localPoint) const; // m/s, point in the object's frame

    // The physics world's handle while in the simulation, else null.
    BodyHandle handle() const;
    // Colliders that are part of this body now.
    const std::vector<Collider*>& attachedColliders() const { return colliders_; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSubsystem;
    friend class WheelCollider;
    // Brings pending changes into the simulation and returns the body (null when out of it).
    BodyHandle body() const;
    BodyDef definition() const;
    // The pose the transform asks the body to take. What smoothing wrote there is no request: only
    // the parts game code set since count, the rest is the pose the body already has.
    void requestedPose(Vector3& position, Quaternion& rotation) const;
    // Moves a pose given in the body's physics frame to the frame its transform shows.
    void toShownFrame(Vector3& position, Quaternion& rotation) const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    uint32_t constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    std::optional<Vector3> centerOfMass_; // set by the game; empty = from the colliders
    Vector3 velocity_;                    // kept while out of the simulation
    Vector3 angularVelocity_;

    // Kept by PhysicsSubsystem while the body is registered with it.
    PhysicsSubsystem* system_ = nullptr;
    int index_ = -1;
    BodyHandle body_;
    std::vector<Collider*> colliders_;
    std::vector<WheelCollider*> wheels_;
    Vector3 syncedPosition_; // the pose transform and body last agreed on
    Quaternion syncedRotation_;
    bool smoothed_ = false; // the transform shows a smoothed pose, not the physics one
    Vector3 shownPosition_; // the pose smoothing last wrote to the transform
    Quaternion shownRotation_;
    std::optional<Vector3> movePosition_; // this step's MovePosition / MoveRotation targets
    std::optional<Quaternion> moveRotation_;
};

} // namespace engine
