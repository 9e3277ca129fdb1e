#pragma once
// The physics world: bodies, colliders, layers, queries, triggers, contacts and wheel colliders, on
// Bullet. Bullet stays inside PhysicsWorld.cpp; everything here is our own types and handles.
//
// Units: metres, kilograms, seconds; angles in degrees except angular velocities (rad/s, as the
// component layer exposes them). Coordinates are our left-handed, y-up, z-forward world, passed to
// Bullet 1:1. Bullet calls its frame right-handed, but every formula it uses (quaternion products,
// cross products in torques and point velocities) is a component formula that gives the same numbers
// in either frame, so bodies move the same; only drawings of "positive rotation" differ.
//
// Stepping: step(dt) runs once per fixed step (0.02 s in the engine) as one Bullet step with no
// interpolation of its own. Forces and impulses added between steps act in the next step. Events of
// a step are read after it (collisionEvents / triggerEvents) and stay valid until the next step.
//
// Handles are generation counted: calls with a stale or null handle log a warning and do nothing
// (getters return zero values). Removing or disabling anything that is in contact reports Exit events
// in the next step, with the cause set so callers can skip owners that are gone.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/BodyDef.h"
#include "engine/physics/ColliderDef.h"
#include "engine/physics/CollisionEvent.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/PhysicsHandle.h"
#include "engine/physics/QueryHit.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/TriggerEvent.h"
#include "engine/physics/WheelDef.h"
#include "engine/physics/WheelModel.h"

namespace engine {

class PhysicsWorld {
public:
    static constexpr int LayerCount = 32;
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr uint32_t AllLayers = 0xffffffffu;
    static constexpr uint32_t DefaultRaycastLayers = ~(1u << IgnoreRaycastLayer);
    // Solid contacts count as touching up to this separation (m).
    static constexpr float ContactOffset = 0.01f;
    // Queries with an infinite or larger range are cut to this (m): Bullet needs finite rays.
    static constexpr float MaxQueryDistance = 20000.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- World settings
    void setGravity(Vector3 gravity); // m/s², default (0, -9.81, 0)
    Vector3 gravity() const;
    void setQueriesHitTriggers(bool hit); // what QueryTriggerInteraction::UseGlobal means; default true
    bool queriesHitTriggers() const;
    void setWheelSubsteps(int substeps); // tyre substeps per step, 1..16, default 2
    int wheelSubsteps() const;
    // Whether colliders on layers a and b collide (and meet as triggers); all pairs do by default.
    void setLayerCollision(int a, int b, bool collide);
    bool layerCollision(int a, int b) const;
    uint32_t layerCollisionMask(int layer) const; // bit b set when `layer` collides with layer b

    // ---- Bodies
    BodyHandle createBody(const BodyDef& def);
    void destroyBody(BodyHandle body); // with its colliders and wheels
    bool isValid(BodyHandle body) const;
    bool isStatic(BodyHandle body) const;

    Vector3 position(BodyHandle body) const;
    Quaternion rotation(BodyHandle body) const;
    // Teleports (no push on what it lands in); wakes the body. Moves a static body's colliders too.
    void setPose(BodyHandle body, Vector3 position, Quaternion rotation);
    void setPosition(BodyHandle body, Vector3 position);
    void setRotation(BodyHandle body, Quaternion rotation);
    // Pose between the previous step (alpha 0) and the last one (alpha 1); the last pose when the
    // body does not interpolate.
    Vector3 interpolatedPosition(BodyHandle body, float alpha) const;
    Quaternion interpolatedRotation(BodyHandle body, float alpha) const;
    // Kinematic bodies: reach this pose at the end of the next step, pushing dynamic bodies on the way.
    void moveKinematic(BodyHandle body, Vector3 position, Quaternion rotation);

    Vector3 velocity(BodyHandle body) const; // m/s, of the centre of mass
    void setVelocity(BodyHandle body, Vector3 velocity);
    Vector3 angularVelocity(BodyHandle body) const; // rad/s, world axes
    void setAngularVelocity(BodyHandle body, Vector3 radiansPerSecond);
    Vector3 pointVelocity(BodyHandle body, Vector3 worldPoint) const; // m/s
    Vector3 worldCenterOfMass(BodyHandle body) const;

    // Forces: world (addForce, addTorque) or body axes (the Relative forms). Ignored on static and
    // kinematic bodies; wake a sleeping body. Frozen axes are masked out.
    void addForce(BodyHandle body, Vector3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(BodyHandle body, Vector3 force, ForceMode mode = ForceMode::Force);
    void addTorque(BodyHandle body, Vector3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(BodyHandle body, Vector3 torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(BodyHandle body, Vector3 force, Vector3 worldPoint,
                            ForceMode mode = ForceMode::Force);

    float mass(BodyHandle body) const;
    void setMass(BodyHandle body, float kg);
    float drag(BodyHandle body) const;
    void setDrag(BodyHandle body, float drag);
    float angularDrag(BodyHandle body) const;
    void setAngularDrag(BodyHandle body, float angularDrag);
    bool useGravity(BodyHandle body) const;
    void setUseGravity(BodyHandle body, bool use);
    bool isKinematic(BodyHandle body) const;
    void setKinematic(BodyHandle body, bool kinematic); // not for static bodies
    uint32_t constraints(BodyHandle body) const;
    void setConstraints(BodyHandle body, uint32_t rigidbodyConstraints);
    Vector3 centerOfMass(BodyHandle body) const; // local, m
    void setCenterOfMass(BodyHandle body, Vector3 local);
    void resetCenterOfMass(BodyHandle body);      // back to the one computed from the colliders
    Vector3 inertiaTensor(BodyHandle body) const; // principal moments, kg·m²
    bool interpolation(BodyHandle body) const;
    void setInterpolation(BodyHandle body, bool interpolate);
    void wakeUp(BodyHandle body);
    void sleep(BodyHandle body);            // stops it until something touches or wakes it
    bool isSleeping(BodyHandle body) const; // static bodies always sleep, kinematic ones never
    void* userData(BodyHandle body) const;
    void setUserData(BodyHandle body, void* data);
    int64_t userIndex(BodyHandle body) const;
    void setUserIndex(BodyHandle body, int64_t index);

    // ---- Colliders
    ColliderHandle addCollider(BodyHandle body, const ColliderDef& def);
    void removeCollider(ColliderHandle collider);
    // Changes shape, size, centre, trigger flag and the rest at once; the handle stays valid.
    void updateCollider(ColliderHandle collider, const ColliderDef& def);
    bool isValid(ColliderHandle collider) const;
    ColliderDef colliderDef(ColliderHandle collider) const;
    BodyHandle colliderBody(ColliderHandle collider) const;
    bool colliderEnabled(ColliderHandle collider) const;
    void setColliderEnabled(ColliderHandle collider, bool enabled);
    bool colliderIsTrigger(ColliderHandle collider) const;
    void setColliderTrigger(ColliderHandle collider, bool isTrigger);
    int colliderLayer(ColliderHandle collider) const;
    void setColliderLayer(ColliderHandle collider, int layer);
    int64_t colliderUserId(ColliderHandle collider) const;
    void* colliderUserData(ColliderHandle collider) const;
    Bounds colliderBounds(ColliderHandle collider) const; // world AABB; empty when disabled

    // ---- Wheel colliders (dynamic bodies only)
    WheelHandle createWheel(BodyHandle body, const WheelDef& def);
    void destroyWheel(WheelHandle wheel);
    // Null for a stale handle. The pointer stays valid until the wheel or its body is destroyed.
    WheelModel* wheel(WheelHandle wheel);
    const WheelModel* wheel(WheelHandle wheel) const;

    // ---- Queries (direction need not be unit length; zero length finds nothing)
    bool raycast(Vector3 origin, Vector3 direction, QueryHit& hit, float maxDistance = Mathf::Infinity,
                 uint32_t layerMask = DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    bool raycast(const Ray& ray, QueryHit& hit, float maxDistance = Mathf::Infinity,
                 uint32_t layerMask = DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
        return raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    // Every collider the ray crosses (one hit each, its first), nearest first.
    std::vector<QueryHit>
    raycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
               uint32_t layerMask = DefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Sweeps a sphere; hit.distance is how far its centre travels before touching. Colliders the sphere
    // already overlaps at the start are not reported.
    bool sphereCast(Vector3 origin, float radius, Vector3 direction, QueryHit& hit,
                    float maxDistance = Mathf::Infinity, uint32_t layerMask = DefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    // Colliders touching or inside the sphere, each once, in a fixed order (by collider slot).
    std::vector<ColliderHandle>
    overlapSphere(Vector3 center, float radius, uint32_t layerMask = AllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    // ---- Simulation
    void step(float dt);
    const std::vector<CollisionEvent>& collisionEvents() const;
    const std::vector<TriggerEvent>& triggerEvents() const;
    uint64_t stepCount() const;
    int bodyCount() const;
    int colliderCount() const;

    // Opaque; named here so the implementation's helpers can refer to it.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
