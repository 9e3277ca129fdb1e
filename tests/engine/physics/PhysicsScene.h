#pragma once
// Small scenes the physics tests build in code: grounds, textured meshes and a four-wheel car rig.

#include <array>
#include <memory>

#include "engine/physics/PhysicsWorld.h"

namespace physics_test {

using namespace engine;

constexpr float kStep = 0.02f;

inline void stepFor(PhysicsWorld& world, float seconds) {
    int n = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < n; ++i)
        world.step(kStep);
}

// A static box whose top face is the plane y = topY (before `rotation`, which turns it about its top centre).
inline BodyHandle addGround(PhysicsWorld& world, float topY = 0.0f,
                            Quaternion rotation = Quaternion::identity(), Vector3 size = {400, 1, 400}) {
    BodyDef def;
    def.isStatic = true;
    def.position = {0, topY, 0};
    def.rotation = rotation;
    BodyHandle ground = world.createBody(def);
    ColliderDef box;
    box.size = size;
    box.center = {0, -size.y * 0.5f, 0};
    world.addCollider(ground, box);
    return ground;
}

inline BodyHandle addBox(PhysicsWorld& world, Vector3 position, Vector3 size = {1, 1, 1}, float mass = 1.0f) {
    BodyDef def;
    def.position = position;
    def.mass = mass;
    BodyHandle body = world.createBody(def);
    ColliderDef box;
    box.size = size;
    world.addCollider(body, box);
    return body;
}

inline BodyHandle addSphere(PhysicsWorld& world, Vector3 position, float radius = 0.5f, float mass = 1.0f) {
    BodyDef def;
    def.position = position;
    def.mass = mass;
    BodyHandle body = world.createBody(def);
    ColliderDef sphere;
    sphere.shape = ColliderShape::Sphere;
    sphere.radius = radius;
    world.addCollider(body, sphere);
    return body;
}

// The square x, z in [-1, 1] at y = 0, facing up, two triangles; uv = ((x + 1) / 2, (z + 1) / 2).
inline std::shared_ptr<CollisionMesh> texturedQuad() {
    std::vector<Vector3> v{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    std::vector<Vector2> uv{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return std::make_shared<CollisionMesh>(v, std::vector<uint32_t>{0, 2, 1, 0, 3, 2}, uv, "quad");
}

// The cube [-1, 1]³ with every face mapped to the full texture. Faces in order +y, -z, +x (u, v):
// top (+y): ((x + 1) / 2, (z + 1) / 2); front (-z): ((x + 1) / 2, (y + 1) / 2);
// right (+x): ((z + 1) / 2, (y + 1) / 2). The other three faces mirror them.
inline std::shared_ptr<CollisionMesh> texturedCube() {
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<uint32_t> idx;
    auto face = [&](Vector3 corner, Vector3 du, Vector3 dv) {
        uint32_t base = static_cast<uint32_t>(v.size());
        v.insert(v.end(), {corner, corner + du, corner + du + dv, corner + dv});
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    face({-1, 1, -1}, {2, 0, 0}, {0, 0, 2});  // top
    face({-1, -1, -1}, {2, 0, 0}, {0, 2, 0}); // front
    face({1, -1, -1}, {0, 0, 2}, {0, 2, 0});  // right
    face({-1, -1, -1}, {2, 0, 0}, {0, 0, 2}); // bottom
    face({-1, -1, 1}, {2, 0, 0}, {0, 2, 0});  // back
    face({-1, -1, -1}, {0, 0, 2}, {0, 2, 0}); // left
    return std::make_shared<CollisionMesh>(v, idx, uv, "cube");
}

// A flat grid at y = 0 over x, z in [-extent, extent], in square cells of `cell` metres.
inline std::shared_ptr<CollisionMesh> gridMesh(float extent, float cell) {
    int n = static_cast<int>(2.0f * extent / cell + 0.5f);
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            v.push_back({-extent + i * cell, 0, -extent + j * cell});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            uint32_t a = static_cast<uint32_t>(i * (n + 1) + j), b = a + static_cast<uint32_t>(n + 1);
            idx.insert(idx.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    return std::make_shared<CollisionMesh>(v, idx, std::vector<Vector2>{}, "grid");
}

// A 1.8 × 0.6 × 4.2 m car body with four wheels (radius 0.35 m, 0.3 m travel) at its corners.
// Wheel order: front left, front right, rear left, rear right.
struct CarRig {
    BodyHandle body;
    std::array<WheelHandle, 4> wheels;

    WheelModel& wheel(PhysicsWorld& world, int i) const { return *world.wheel(wheels[i]); }
    float forwardSpeed(PhysicsWorld& world) const {
        return Vector3::dot(world.velocity(body), world.rotation(body) * Vector3::forward());
    }
    void setMotor(PhysicsWorld& world, float torque) const {
        for (WheelHandle w : wheels)
            world.wheel(w)->setMotorTorque(torque);
    }
    void setBrake(PhysicsWorld& world, float torque) const {
        for (WheelHandle w : wheels)
            world.wheel(w)->setBrakeTorque(torque);
    }
};

inline CarRig addCar(PhysicsWorld& world, float mass, Vector3 position,
                     Quaternion rotation = Quaternion::identity()) {
    BodyDef def;
    def.mass = mass;
    def.position = position;
    def.rotation = rotation;
    def.centerOfMass = Vector3{0, -0.25f, 0}; // a real car's mass sits low
    CarRig rig;
    rig.body = world.createBody(def);
    ColliderDef box;
    box.size = {1.8f, 0.6f, 4.2f};
    world.addCollider(rig.body, box);
    const Vector3 corners[4] = {
        {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
        WheelDef w;
        w.center = corners[i];
        w.radius = 0.35f;
        w.suspensionDistance = 0.3f;
        rig.wheels[i] = world.createWheel(rig.body, w);
    }
    return rig;
}

// Height of the car body's origin when it rests on its wheels on ground at y = 0.
constexpr float kCarRideHeight = 0.6f;

} // namespace physics_test
