#pragma once
// A ray-cast wheel on a dynamic body: suspension spring and damper, a spinning wheel driven by motor
// and brake torque, and a slip-curve tyre. PhysicsWorld owns it (createWheel / wheel(handle)) and
// updates it inside step(), before the rigid bodies move; in between, its setters take the driver's
// inputs and its getters report the last step.
//
// Tyre model: slip ratio forward, slip angle sideways (see WheelGroundHit), combined by scaling both to
// their curve's extremum slip; each force is its friction curve × stiffness × the suspension load.
// The tyre impulse of each substep is solved implicitly (the force matches the slip it leaves), taking
// the grip side of the curve's peak where one exists, and never overshoots equal wheel and ground
// speed, so the stiff tyre is stable at the 0.02 s step (PhysicsWorld::setWheelSubsteps, default 2).
// Below 1 m/s the tyre holds like static friction up to its peak, so a parked car neither creeps down
// a slope nor jitters. The suspension is an implicit spring-damper with a preload that carries the
// wheel's sprung mass, so a car rests at the springs' target position whatever its mass.

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/WheelDef.h"
#include "engine/physics/WheelGroundHit.h"

namespace engine {

class PhysicsWorld;

class WheelModel {
public:
    WheelModel(const WheelModel&) = delete;
    WheelModel& operator=(const WheelModel&) = delete;

    WheelHandle handle() const { return handle_; }
    BodyHandle body() const { return body_; }
    const WheelDef& settings() const { return def_; }

    Vector3 center() const { return def_.center; }
    void setCenter(Vector3 center);
    Quaternion localRotation() const { return def_.rotation; }
    void setLocalRotation(Quaternion rotation);
    float radius() const { return def_.radius; }
    void setRadius(float metres);
    float suspensionDistance() const { return def_.suspensionDistance; }
    void setSuspensionDistance(float metres);
    JointSpring suspensionSpring() const { return def_.suspensionSpring; }
    void setSuspensionSpring(JointSpring spring);
    float mass() const { return def_.mass; }
    void setMass(float kg);
    float wheelDampingRate() const { return def_.wheelDampingRate; }
    void setWheelDampingRate(float rate);
    WheelFrictionCurve forwardFriction() const { return def_.forwardFriction; }
    void setForwardFriction(const WheelFrictionCurve& curve);
    WheelFrictionCurve sidewaysFriction() const { return def_.sidewaysFriction; }
    void setSidewaysFriction(const WheelFrictionCurve& curve);
    float motorTorque() const { return def_.motorTorque; }
    void setMotorTorque(float newtonMetres);
    float brakeTorque() const { return def_.brakeTorque; }
    void setBrakeTorque(float newtonMetres);
    float steerAngle() const { return def_.steerAngle; }
    void setSteerAngle(float degrees);
    int layer() const { return def_.layer; }
    void setLayer(int layer);
    bool enabled() const { return def_.enabled; }
    // A disabled wheel applies no force, reports no ground and keeps its spin.
    void setEnabled(bool enabled);
    int64_t userId() const { return def_.userId; }
    void setUserId(int64_t id) { def_.userId = id; }

    float rpm() const; // wheel spin, revolutions per minute, positive rolling forward
    bool isGrounded() const { return grounded_; }
    // False (and `hit` untouched) when the wheel is in the air or disabled.
    bool getGroundHit(WheelGroundHit& hit) const;
    // Centre and orientation of the visible wheel: suspension travel, steering and spin included.
    void getWorldPose(Vector3& position, Quaternion& rotation) const;
    // The share of the body's mass this wheel carries at rest (kg), from the wheel layout.
    float sprungMass() const { return sprungMass_; }
    // m below center() of the wheel centre: 0 fully compressed, suspensionDistance fully extended.
    float suspensionTravel() const { return travel_; }

private:
    friend class PhysicsWorld;

    // The pushed body in world space, copied in before and out after the wheel pass.
    struct SolverBody {
        Vector3 com;
        Vector3 velocity;
        Vector3 angularVelocity; // rad/s
        float invMass = 0.0f;
        Vector3 invInertia[3]; // rows of the world inverse inertia tensor
        Vector3 linearFactor{1, 1, 1};
        Vector3 angularFactor{1, 1, 1};

        Vector3 pointVelocity(Vector3 p) const;
        // Inverse effective mass for an impulse along unit `dir` at p.
        float denominator(Vector3 p, Vector3 dir) const;
        void applyImpulse(Vector3 impulse, Vector3 p);
    };
    struct Ground {
        bool hit = false;
        Vector3 point;
        Vector3 normal;
        float distance = 0.0f; // along the cast
        ColliderHandle collider;
        BodyHandle body;
        Vector3 velocity; // of the ground at point
    };

    WheelModel(const PhysicsWorld* world, WheelHandle handle, BodyHandle body, const WheelDef& def);

    // Ray from one radius above the suspension top, down through the whole travel.
    void castRay(Vector3 bodyPosition, Quaternion bodyRotation, Vector3& origin, Vector3& direction,
                 float& length) const;
    // Suspension for this step; call once per step before the substeps.
    void beginStep(Vector3 bodyPosition, Quaternion bodyRotation, const Ground& ground, Vector3 gravity,
                   SolverBody& body, float dt);
    // Motor, brake and tyre forces for one substep of length h.
    void solveTyre(SolverBody& body, float h);
    void endStep(float dt);
    void airborne();

    const PhysicsWorld* world_;
    WheelHandle handle_;
    BodyHandle body_;
    WheelDef def_;

    float sprungMass_ = 0.0f;
    bool layoutChanged_ = true; // the body's sprung masses need recomputing
    bool inputChanged_ = true;  // wakes a sleeping body
    bool grounded_ = false;
    float travel_ = 0.0f;
    float omega_ = 0.0f;     // rad/s
    float spinAngle_ = 0.0f; // degrees
    float load_ = 0.0f;      // N
    Vector3 hitPoint_;
    Vector3 hitNormal_;
    Vector3 forward_;
    Vector3 sideways_;
    Vector3 groundVelocity_;
    ColliderHandle groundCollider_;
    BodyHandle groundBody_;
    Vector3 groundImpulse_; // applied to the body at hitPoint_ this step; the ground gets the reaction
    float forwardSlip_ = 0.0f;
    float sidewaysSlip_ = 0.0f;
    float forwardSlipSum_ = 0.0f;
    float sidewaysSlipSum_ = 0.0f;
    int slipSamples_ = 0;
};

} // namespace engine
