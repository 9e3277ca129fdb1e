/*
 * Makes the physics components known to the reflection registry and gives a world its physics
 * service. A registered property pairs a name with a getter and, where it can be written, a setter
 * and a role, so a value that arrives through reflection takes the same setter path as one set
 * from code. A null setter leaves a property that can be read but not assigned. Creating the
 * service is independent of registration: the world's existing one is looked up first, and a new
 * one is built and handed to the world when there is none.
 */
#include "engine/physics/PhysicsModule.h"

#include <memory>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsFieldCodecs.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/YardDriver.h"

namespace engine {
namespace {

// Setting goes with values that configure a component, such as mass or radius. State goes with
// values that change while it runs, such as velocity, motor torque and steering angle.
constexpr FieldRole Setting = FieldRole::Setting;
constexpr FieldRole State = FieldRole::State;

// The two velocities are listed as State, apart from the settings before them. worldCenterOfMass,
// inertiaTensor and isSleeping have nullptr in place of a setter, so they can be inspected but not
// assigned; sleep is changed through the WakeUp and Sleep methods instead.
void registerRigidbody(TypeRegistry& reg) {
    using R = Rigidbody;
    reg.add<R>("Rigidbody")
        .property<float>(
            "mass", [](R& r) { return r.mass(); }, [](R& r, const float& v) { r.setMass(v); }, Setting)
        .property<float>(
            "drag", [](R& r) { return r.drag(); }, [](R& r, const float& v) { r.setDrag(v); }, Setting)
        .property<float>(
            "angularDrag", [](R& r) { return r.angularDrag(); },
            [](R& r, const float& v) { r.setAngularDrag(v); }, Setting)
        .property<bool>(
            "useGravity", [](R& r) { return r.useGravity(); },
            [](R& r, const bool& v) { r.setUseGravity(v); }, Setting)
        .property<bool>(
            "isKinematic", [](R& r) { return r.isKinematic(); },
            [](R& r, const bool& v) { r.setIsKinematic(v); }, Setting)
        .property<uint32_t>(
            "constraints", [](R& r) { return r.constraints(); },
            [](R& r, const uint32_t& v) { r.setConstraints(v); }, Setting)
        .property<RigidbodyInterpolation>(
            "interpolation", [](R& r) { return r.interpolation(); },
            [](R& r, const RigidbodyInterpolation& v) { r.setInterpolation(v); }, Setting)
        .property<Vector3>(
            "centerOfMass", [](R& r) { return r.centerOfMass(); },
            [](R& r, const Vector3& v) { r.setCenterOfMass(v); }, Setting)
        .property<Vector3>(
            "velocity", [](R& r) { return r.velocity(); }, [](R& r, const Vector3& v) { r.setVelocity(v); },
            State)
        .property<Vector3>(
            "angularVelocity", [](R& r) { return r.angularVelocity(); },
            [](R& r, const Vector3& v) { r.setAngularVelocity(v); }, State)
        .property<Vector3>(
            "worldCenterOfMass", [](R& r) { return r.worldCenterOfMass(); }, nullptr)
        .property<Vector3>(
            "inertiaTensor", [](R& r) { return r.inertiaTensor(); }, nullptr)
        .property<bool>(
            "isSleeping", [](R& r) { return r.IsSleeping(); }, nullptr)
        .method("WakeUp", &R::WakeUp)
        .method("Sleep", &R::Sleep)
        .method("ResetCenterOfMass", &R::ResetCenterOfMass);
}

// Collider carries what the shapes share, here isTrigger, and the four shapes name it with
// base<Collider>() instead of listing it again. A new shape needs the same call, or its entry has
// no link to the shared property.
void registerColliders(TypeRegistry& reg) {
    reg.add<Collider>("Collider")
        .property<bool>(
            "isTrigger", [](Collider& c) { return c.isTrigger(); },
            [](Collider& c, const bool& v) { c.setIsTrigger(v); }, Setting);
    reg.add<BoxCollider>("BoxCollider")
        .base<Collider>()
        .property<Vector3>(
            "center", [](BoxCollider& c) { return c.center(); },
            [](BoxCollider& c, const Vector3& v) { c.setCenter(v); }, Setting)
        .property<Vector3>(
            "size", [](BoxCollider& c) { return c.size(); },
            [](BoxCollider& c, const Vector3& v) { c.setSize(v); }, Setting);
    reg.add<SphereCollider>("SphereCollider")
        .base<Collider>()
        .property<Vector3>(
            "center", [](SphereCollider& c) { return c.center(); },
            [](SphereCollider& c, const Vector3& v) { c.setCenter(v); }, Setting)
        .property<float>(
            "radius", [](SphereCollider& c) { return c.radius(); },
            [](SphereCollider& c, const float& v) { c.setRadius(v); }, Setting);
    // direction is a plain int here and the lambda passes it on unchanged, so a range check can
    // only sit in setDirection.
    reg.add<CapsuleCollider>("CapsuleCollider")
        .base<Collider>()
        .property<Vector3>(
            "center", [](CapsuleCollider& c) { return c.center(); },
            [](CapsuleCollider& c, const Vector3& v) { c.setCenter(v); }, Setting)
        .property<float>(
            "radius", [](CapsuleCollider& c) { return c.radius(); },
            [](CapsuleCollider& c, const float& v) { c.setRadius(v); }, Setting)
        .property<float>(
            "height", [](CapsuleCollider& c) { return c.height(); },
            [](CapsuleCollider& c, const float& v) { c.setHeight(v); }, Setting)
        .property<int>(
            "direction", [](CapsuleCollider& c) { return c.direction(); },
            [](CapsuleCollider& c, const int& v) { c.setDirection(v); }, Setting);
    // sharedMesh is a shared_ptr to a Mesh object, not a plain value like the numbers of the other
    // shapes, so several colliders can refer to one mesh.
    reg.add<MeshCollider>("MeshCollider")
        .base<Collider>()
        .property<std::shared_ptr<Mesh>>(
            "sharedMesh", [](MeshCollider& c) { return c.sharedMesh(); },
            [](MeshCollider& c, const std::shared_ptr<Mesh>& m) { c.setSharedMesh(m); }, Setting)
        .property<bool>(
            "convex", [](MeshCollider& c) { return c.convex(); },
            [](MeshCollider& c, const bool& v) { c.setConvex(v); }, Setting);
}

// WheelCollider is registered without base<Collider>(), so it has no isTrigger. The suspension
// spring and the two friction curves are whole records that take their JSON form from
// PhysicsFieldCodecs.h. That codec sets just the fields it finds: {"stiffness": 2} changes
// stiffness and leaves the other four fields of the curve record as they were, while an unknown
// name is returned as an error.
void registerWheelCollider(TypeRegistry& reg) {
    using W = WheelCollider;
    reg.add<W>("WheelCollider")
        .property<Vector3>(
            "center", [](W& w) { return w.center(); }, [](W& w, const Vector3& v) { w.setCenter(v); },
            Setting)
        .property<float>(
            "radius", [](W& w) { return w.radius(); }, [](W& w, const float& v) { w.setRadius(v); }, Setting)
        .property<float>(
            "mass", [](W& w) { return w.mass(); }, [](W& w, const float& v) { w.setMass(v); }, Setting)
        .property<float>(
            "suspensionDistance", [](W& w) { return w.suspensionDistance(); },
            [](W& w, const float& v) { w.setSuspensionDistance(v); }, Setting)
        .property<JointSpring>(
            "suspensionSpring", [](W& w) { return w.suspensionSpring(); },
            [](W& w, const JointSpring& v) { w.setSuspensionSpring(v); }, Setting)
        .property<float>(
            "forceAppPointDistance", [](W& w) { return w.forceAppPointDistance(); },
            [](W& w, const float& v) { w.setForceAppPointDistance(v); }, Setting)
        .property<float>(
            "wheelDampingRate", [](W& w) { return w.wheelDampingRate(); },
            [](W& w, const float& v) { w.setWheelDampingRate(v); }, Setting)
        .property<WheelFrictionCurve>(
            "forwardFriction", [](W& w) { return w.forwardFriction(); },
            [](W& w, const WheelFrictionCurve& v) { w.setForwardFriction(v); }, Setting)
        .property<WheelFrictionCurve>(
            "sidewaysFriction", [](W& w) { return w.sidewaysFriction(); },
            [](W& w, const WheelFrictionCurve& v) { w.setSidewaysFriction(v); }, Setting)
        .property<float>(
            "motorTorque", [](W& w) { return w.motorTorque(); },
            [](W& w, const float& v) { w.setMotorTorque(v); }, State)
        .property<float>(
            "brakeTorque", [](W& w) { return w.brakeTorque(); },
            [](W& w, const float& v) { w.setBrakeTorque(v); }, State)
        .property<float>(
            "steerAngle", [](W& w) { return w.steerAngle(); },
            [](W& w, const float& v) { w.setSteerAngle(v); }, State)
        .property<float>(
            "rpm", [](W& w) { return w.rpm(); }, nullptr)
        .property<bool>(
            "isGrounded", [](W& w) { return w.isGrounded(); }, nullptr)
        .property<float>(
            "sprungMass", [](W& w) { return w.sprungMass(); }, nullptr);
}

} // namespace

// The helpers and the YardDriver entry fill the same registry instance, so a new physics type has
// to be added here or in one of the helpers to be found by name.
void registerPhysicsTypes() {
    auto& reg = TypeRegistry::instance();
    registerRigidbody(reg);
    registerColliders(reg);
    registerWheelCollider(reg);
    // The driver's data members are bound by member pointer, so writing them runs no setter.
    // gatesPassed is entered with state instead of field, apart from the driving inputs, and speed
    // comes from a getter and cannot be written.
    reg.add<YardDriver>("YardDriver")
        .field("motorTorque", &YardDriver::motorTorque)
        .field("brakeTorque", &YardDriver::brakeTorque)
        .field("steerAngle", &YardDriver::steerAngle)
        .field("targetSpeed", &YardDriver::targetSpeed)
        .state("gatesPassed", &YardDriver::gatesPassed)
        .property<float>(
            "speed", [](YardDriver& d) { return d.speed(); }, nullptr);
}

PhysicsSubsystem& createPhysicsSubsystem(World& world) {
    // The check has to come before construction, because the PhysicsSubsystem constructor puts the
    // new object into the very list that of() searches.
    if (auto* existing = PhysicsSubsystem::of(&world)) return *existing;
    auto s = std::make_shared<PhysicsSubsystem>(world);
    // The reference is taken before the move, since s is empty afterwards. The object itself stays
    // where it is, so the reference holds for as long as the world keeps the service.
    PhysicsSubsystem& ref = *s;
    world.addSubsystem(std::move(s));
    return ref;
}

} // namespace engine
