#pragma once
// A wheel on the Rigidbody found on its object or above it: a suspension along the object's -y, a
// wheel rolling along its +z, and a slip-curve tyre (see WheelModel for the model itself). Settings
// keep their values while the component is out of the simulation; a disabled wheel applies nothing.
//
// Units: m, kg, N, N·m, degrees (steerAngle), revolutions per minute (rpm).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/PhysicsFieldCodecs.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/WheelDef.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"

namespace engine {

class PhysicsSubsystem;
class Rigidbody;
class WheelModel;

class WheelCollider : public Component {
public:
    ~WheelCollider() override;

    // Top of the suspension (the wheel centre when fully compressed), in the object's local frame.
    Vector3 center() const { return def_.center; }
    void setCenter(Vector3 c);
    float radius() const { return def_.radius; }
    void setRadius(float metres);
    float mass() const { return def_.mass; } // kg; spin inertia is mass × radius² / 2
    void setMass(float kg);
    float suspensionDistance() const { return def_.suspensionDistance; } // m of travel below center
    void setSuspensionDistance(float metres);
    JointSpring suspensionSpring() const { return def_.suspensionSpring; }
    void setSuspensionSpring(const JointSpring& spring);
    // m above the resting wheel's base. Kept for scene files and game code; the tyre forces act at the
    // contact point.
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void setForceAppPointDistance(float metres) { forceAppPointDistance_ = metres; }
    float wheelDampingRate() const { return def_.wheelDampingRate; } // N·m·s
    void setWheelDampingRate(float rate);
    WheelFrictionCurve forwardFriction() const { return def_.forwardFriction; }
    void setForwardFriction(const WheelFrictionCurve& curve);
    WheelFrictionCurve sidewaysFriction() const { return def_.sidewaysFriction; }
    void setSidewaysFriction(const WheelFrictionCurve& curve);

    float motorTorque() const { return def_.motorTorque; } // N·m, positive drives forward
    void setMotorTorque(float newtonMetres);
    float brakeTorque() const { return def_.brakeTorque; } // N·m, >= 0
    void setBrakeTorque(float newtonMetres);
    float steerAngle() const { return def_.steerAngle; } // degrees about the wheel's up, positive right
    void setSteerAngle(float degrees);

    float rpm() const; // positive rolling forward
    bool isGrounded() const;
    float sprungMass() const; // kg of the body this wheel carries at rest
    // False (hit untouched) while in the air, disabled or out of the simulation.
    bool GetGroundHit(WheelHit& hit) const;
    // Centre and orientation of the visible wheel: suspension travel, steering and spin included.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // Tyre substeps per physics step for the whole world: the larger of the two step counts (1..16).
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

    Rigidbody* attachedRigidbody() const;
    // The physics world's handle while in the simulation, else null.
    WheelHandle handle() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSubsystem;
    // The wheel model after pending changes are in the simulation; null when out of it.
    WheelModel* model() const;

    WheelDef def_; // center here is in the object's frame; the subsystem places it on the body
    float forceAppPointDistance_ = 0.0f;

    // Kept by PhysicsSubsystem while the wheel is registered with it.
    PhysicsSubsystem* system_ = nullptr;
    int index_ = -1;
    WheelHandle handle_;
    Rigidbody* owner_ = nullptr;
    Vector3 placedCenter_; // in the body's frame, as last given to the wheel model
    Quaternion placedRotation_;
    int placedLayer_ = 0;
};

} // namespace engine
