// Rigid bodies: resting, forces and their modes, drag, constraints, kinematic pushing, handles.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace {

using namespace engine;
using namespace physics_test;

// Runs small physics worlds in fixed steps and compares velocities, positions and rotations with
// values worked out by hand. A test builds its own PhysicsWorld, so no bodies carry over to the
// next one. The usual path is to create bodies, apply an input, step, then read the state back
// through the handle; forces wait for the next step, so reading earlier shows the old velocity.
// Tests that isolate one effect switch off gravity, and some also angular drag, because either
// would shift the expected numbers.
struct RestCase {
    const char* name;
    bool meshGround;
};

class BoxRestsOnGround : public testing::TestWithParam<RestCase> {};

TEST_P(BoxRestsOnGround, ComesToRestAndStays) {
    PhysicsWorld world;
    if (GetParam().meshGround) {
        BodyDef def;
        def.isStatic = true;
        def.position = {0, 0, 0};
        BodyHandle ground = world.createBody(def);
        ColliderDef mesh;
        mesh.shape = ColliderShape::TriangleMesh;
        mesh.mesh = gridMesh(10.0f, 2.0f); // the box lands across several triangles
        world.addCollider(ground, mesh);
    } else {
        addGround(world);
    }
    BodyHandle box = addBox(world, {0.3f, 1.2f, -0.2f});
    world.setRotation(box, Quaternion::euler(5, 20, 3)); // lands on an edge first

    stepFor(world, 3.0f);
    Vector3 settled = world.position(box);
    // The ground's top is at y = 0, so a unit box lying flat has its centre at 0.5.
    EXPECT_NEAR(settled.y, 0.5f, 0.02f);
    EXPECT_LT(world.velocity(box).magnitude(), 0.01f);
    // Flat on a face: the box's up axis is one of its own axes pointing along world up.
    Quaternion q = world.rotation(box);
    // The y part of a rotated axis is the cosine of its angle to world up. The absolute value
    // accepts an upside-down box and the maximum accepts any face, since the box may tip over
    // after landing on an edge. A value of 0.999 allows a tilt of about 2.6 degrees.
    float bestAlignment = std::max({std::fabs((q * Vector3::up()).y), std::fabs((q * Vector3::right()).y),
                                    std::fabs((q * Vector3::forward()).y)});
    EXPECT_GT(bestAlignment, 0.999f);

    // Keeps going after the box has settled, to catch slow creep and to give it time to fall
    // asleep.
    stepFor(world, 4.0f);
    EXPECT_LT(Vector3::distance(world.position(box), settled), 1e-3f);
    EXPECT_TRUE(world.isSleeping(box));
}

INSTANTIATE_TEST_SUITE_P(Grounds, BoxRestsOnGround,
                         testing::Values(RestCase{"box", false}, RestCase{"triangleMesh", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed; // after one step, 10 units pushed on a 2 kg body
};

class ForceModes : public testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityAsUnityDoes) {
    PhysicsWorld world;
    // With gravity on, the step would also add a fall speed and break the check that y stays at
    // zero.
    world.setGravity({});
    BodyHandle body = addSphere(world, {0, 0, 0}, 0.5f, 2.0f);
    world.addForce(body, {10, 0, 0}, GetParam().mode);
    EXPECT_EQ(world.velocity(body), Vector3{}) << "forces act in the next step";
    world.step(kStep);
    EXPECT_NEAR(world.velocity(body).x, GetParam().expectedSpeed, 1e-4f);
    EXPECT_NEAR(world.velocity(body).y, 0.0f, 1e-6f);
}

// Force and Impulse divide by the 2 kg mass; Force and Acceleration also scale by the step time.
// So Impulse gives 10 / 2 = 5 m/s at once, while VelocityChange gives the full 10 m/s.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2.0f * kStep},
                                         ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * kStep},
                                         ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f},
                                         ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Torque, TurnsThroughTheInertiaUnlessTheModeIgnoresIt) {
    PhysicsWorld world;
    world.setGravity({});
    const float mass = 2.0f, radius = 0.5f;
    // Solid sphere: 2/5 m r² = 0.4 * 2 * 0.25 = 0.2. The angular impulse of 3 therefore spins body
    // a at 3 / 0.2 = 15 rad/s, while VelocityChange gives body b 3 rad/s whatever its inertia.
    const float inertia = 0.4f * mass * radius * radius;
    BodyHandle a = addSphere(world, {0, 0, 0}, radius, mass);
    BodyHandle b = addSphere(world, {5, 0, 0}, radius, mass);
    // Angular drag would already reduce the spin within the single step that is measured.
    world.setAngularDrag(a, 0.0f);
    world.setAngularDrag(b, 0.0f);
    world.addTorque(a, {0, 3, 0}, ForceMode::Impulse);
    world.addTorque(b, {0, 3, 0}, ForceMode::VelocityChange);
    world.step(kStep);
    EXPECT_NEAR(world.angularVelocity(a).y, 3.0f / inertia, 1e-3f);
    EXPECT_NEAR(world.angularVelocity(b).y, 3.0f, 1e-4f);
}

TEST(Forces, AtAPositionOffTheCentrePushAndTurn) {
    PhysicsWorld world;
    world.setGravity({});
    BodyHandle body = addSphere(world, {0, 0, 0}, 0.5f, 1.0f);
    world.setAngularDrag(body, 0.0f);
    // Pushing the right side forward turns the body to the left: r × F = (1,0,0) × (0,0,1) = (0,-1,0).
    world.addForceAtPosition(body, {0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    world.step(kStep);
    EXPECT_NEAR(world.velocity(body).z, 1.0f, 1e-4f);
    // The inertia is 0.4 * 1 * 0.25 = 0.1, so the torque of -1 gives about -10 rad/s. The loose
    // bound checks the direction of the turn; the exact size is covered by the torque test.
    EXPECT_LT(world.angularVelocity(body).y, -1.0f);
    EXPECT_NEAR(world.angularVelocity(body).x, 0.0f, 1e-4f);
}

TEST(Forces, RelativeForceFollowsTheBodyAxes) {
    PhysicsWorld world;
    world.setGravity({});
    BodyHandle body = addBox(world, {0, 0, 0});
    world.setRotation(body, Quaternion::euler(0, 90, 0)); // body forward is world +x
    world.addRelativeForce(body, {0, 0, 2}, ForceMode::VelocityChange);
    world.step(kStep);
    EXPECT_NEAR(world.velocity(body).x, 2.0f, 1e-4f);
    EXPECT_NEAR(world.velocity(body).z, 0.0f, 1e-4f);
}

TEST(Drag, SlowsByOneOverOnePlusDragTimesDtEachStep) {
    PhysicsWorld world;
    world.setGravity({});
    BodyDef def;
    def.drag = 1.5f;
    def.velocity = {10, 0, 0};
    BodyHandle body = world.createBody(def);
    for (int i = 0; i < 10; ++i)
        world.step(kStep);
    // Drag divides the speed by 1 + drag * dt once per step instead of subtracting from it, so the
    // speed never changes sign. With a step of 0.02 s, for example, ten steps give 10 / 1.03^10,
    // about 7.44 m/s.
    EXPECT_NEAR(world.velocity(body).x, 10.0f * std::pow(1.0f / (1.0f + 1.5f * kStep), 10.0f), 1e-4f);
}

TEST(Gravity, OnlyPullsBodiesThatUseIt) {
    PhysicsWorld world;
    BodyHandle falling = addBox(world, {0, 10, 0});
    BodyHandle floating = addBox(world, {5, 10, 0});
    world.setUseGravity(floating, false);
    stepFor(world, 1.0f);
    EXPECT_NEAR(world.velocity(falling).y, -9.81f, 0.01f);
    // Exact comparison: a body without gravity must not drift at all.
    EXPECT_EQ(world.position(floating).y, 10.0f);
}

TEST(Constraints, FrozenRotationAboutZHoldsWhileXAndYTurn) {
    PhysicsWorld world;
    world.setGravity({});
    BodyDef def;
    def.constraints = RigidbodyConstraints::FreezeRotationZ;
    def.angularDrag = 0.0f;
    BodyHandle body = world.createBody(def);
    ColliderDef box;
    box.size = {1, 2, 3}; // unequal inertia couples the axes once it turns
    world.addCollider(body, box);
    for (int i = 0; i < 100; ++i) {
        // The torque has a z part too, so the lock must cancel both this direct push and what the
        // coupled axes feed into z.
        world.addTorque(body, {1, 1, 1});
        world.step(kStep);
        // Checked inside the loop because a brief spin about z could have gone again by the last
        // step.
        ASSERT_NEAR(world.angularVelocity(body).z, 0.0f, 1e-5f) << "step " << i;
    }
    EXPECT_GT(world.angularVelocity(body).x, 0.1f);
    EXPECT_GT(world.angularVelocity(body).y, 0.1f);

    // A torque purely about z does nothing at all.
    def.position = {10, 0, 0};
    BodyHandle still = world.createBody(def);
    world.addCollider(still, box);
    for (int i = 0; i < 50; ++i) {
        world.addTorque(still, {0, 0, 5});
        world.step(kStep);
    }
    EXPECT_NEAR(Quaternion::angle(world.rotation(still), Quaternion::identity()), 0.0f, 1e-3f);
}

TEST(Constraints, FrozenPositionHoldsTheCoordinateExactly) {
    PhysicsWorld world;
    BodyDef def;
    def.position = {0, 3, 0};
    def.velocity = {1, 0, 0};
    def.constraints = RigidbodyConstraints::FreezePositionY;
    BodyHandle body = world.createBody(def);
    stepFor(world, 1.0f);
    // Gravity is on and would pull a free body down about 4.9 m in this second. Comparing exactly
    // demands that the coordinate is never touched, not moved and then corrected.
    EXPECT_EQ(world.position(body).y, 3.0f);
    EXPECT_NEAR(world.position(body).x, 1.0f, 0.01f);
}

TEST(Kinematic, FollowsItsTargetsAndPushesADynamicBody) {
    PhysicsWorld world;
    addGround(world);
    BodyDef def;
    def.isKinematic = true;
    def.position = {0, 0.5f, 0};
    BodyHandle pusher = world.createBody(def);
    ColliderDef box;
    world.addCollider(pusher, box);
    // The facing sides are at x = 0.5 and x = 1.1, so the pusher crosses a gap of 0.6 m before it
    // touches the box.
    BodyHandle pushed = addBox(world, {1.6f, 0.5f, 0});
    stepFor(world, 0.5f); // let it settle

    const float speed = 1.0f;
    Vector3 target = world.position(pusher);
    for (int i = 0; i < 150; ++i) {
        // The target is summed up here, not read back from the body, so any lag would add up and
        // fail the distance check below.
        target.x += speed * kStep;
        world.moveKinematic(pusher, target, Quaternion::identity());
        world.step(kStep);
        ASSERT_LT(Vector3::distance(world.position(pusher), target), 1e-4f);
    }
    // A kinematic body moved by targets still reports the speed of that movement.
    EXPECT_NEAR(world.velocity(pusher).x, speed, 1e-3f);
    EXPECT_GT(world.position(pushed).x, 1.6f + 1.2f);
    // Two touching unit boxes have centres 1 m apart; 0.95 leaves 5 cm for overlap in the contact.
    EXPECT_GT(world.position(pushed).x - world.position(pusher).x, 0.95f) << "pushed ahead, not through";
}

TEST(Kinematic, IgnoresGravityAndForces) {
    PhysicsWorld world;
    BodyDef def;
    def.isKinematic = true;
    def.position = {0, 2, 0};
    BodyHandle body = world.createBody(def);
    world.addForce(body, {100, 0, 0}, ForceMode::VelocityChange);
    stepFor(world, 0.5f);
    EXPECT_EQ(world.position(body), (Vector3{0, 2, 0}));
    world.setKinematic(body, false);
    stepFor(world, 0.5f);
    // Once dynamic, half a second of falling covers about 1.23 m, which takes the body from y = 2
    // to about 0.77.
    EXPECT_LT(world.position(body).y, 1.0f);
}

TEST(CenterOfMass, ComesFromTheCollidersUnlessSet) {
    PhysicsWorld world;
    world.setGravity({});
    BodyDef def;
    BodyHandle body = world.createBody(def);
    ColliderDef a;
    a.center = {-1, 0, 0};
    ColliderDef b;
    b.center = {2, 0, 0};
    b.size = {1, 1, 2}; // twice the volume, twice the mass
    world.addCollider(body, a);
    world.addCollider(body, b);
    // Mass follows volume: (1 * -1 + 2 * 2) / 3 = 1.
    EXPECT_NEAR(world.centerOfMass(body).x, 1.0f, 1e-4f);
    world.setCenterOfMass(body, {0, -0.5f, 0});
    EXPECT_NEAR(world.centerOfMass(body).y, -0.5f, 1e-5f);
    // The body sits unrotated at the origin, so the local and the world centre agree.
    EXPECT_NEAR(world.worldCenterOfMass(body).y, -0.5f, 1e-5f);
    EXPECT_NEAR(world.position(body).y, 0.0f, 1e-5f) << "changing it does not move the body";
    // Drops the override and goes back to the centre derived from the two colliders.
    world.resetCenterOfMass(body);
    EXPECT_NEAR(world.centerOfMass(body).x, 1.0f, 1e-4f);
}

TEST(Interpolation, BlendsThePreviousAndTheLastStep) {
    PhysicsWorld world;
    world.setGravity({});
    BodyDef def;
    def.velocity = {1, 0, 0};
    def.interpolate = true;
    BodyHandle body = world.createBody(def);
    world.step(kStep);
    // After the second step the previous pose is at 1 * kStep and the last at 2 * kStep, so a
    // factor of 0.5 must give 1.5 * kStep. After one step the previous pose would just be the
    // start.
    world.step(kStep);
    EXPECT_NEAR(world.interpolatedPosition(body, 0.0f).x, 1.0f * kStep, 1e-5f);
    EXPECT_NEAR(world.interpolatedPosition(body, 0.5f).x, 1.5f * kStep, 1e-5f);
    EXPECT_NEAR(world.interpolatedPosition(body, 1.0f).x, world.position(body).x, 1e-6f);
}

TEST(Handles, StaleHandlesAreDetectedNeverReused) {
    PhysicsWorld world;
    LogCapture log;
    BodyHandle first = world.createBody({});
    ColliderHandle firstBox = world.addCollider(first, {});
    world.destroyBody(first);
    EXPECT_FALSE(world.isValid(first));
    // Destroying a body also invalidates the handles of its colliders.
    EXPECT_FALSE(world.isValid(firstBox));
    BodyHandle second = addBox(world, {3, 0, 0});
    EXPECT_EQ(second.index, first.index) << "the slot is reused";
    // The old collider handle must not hit the new body's collider, so the count stays at 1.
    world.removeCollider(firstBox);
    EXPECT_EQ(world.colliderCount(), 1);
    // The index is the same, so the handles must differ in something besides the slot.
    EXPECT_NE(second, first);
    // Writes through a stale handle must leave the slot's new owner alone, and reads through one
    // give a zero vector. Both matter because first and second share an index.
    world.setVelocity(first, {5, 0, 0});
    world.setPose(first, {9, 9, 9}, Quaternion::identity());
    EXPECT_EQ(world.velocity(second), Vector3{});
    EXPECT_EQ(world.position(second), (Vector3{3, 0, 0}));
    EXPECT_EQ(world.position(first), Vector3{});
    EXPECT_TRUE(log.contains("stale"));
    EXPECT_FALSE(world.isValid(BodyHandle{}));
    EXPECT_EQ(world.bodyCount(), 1);
}

TEST(BadInput, IsLoggedAndReplacedBySafeValues) {
    PhysicsWorld world;
    LogCapture log;
    BodyDef def;
    def.mass = -3.0f;
    def.position = {NAN, 0, 0};
    BodyHandle body = world.createBody(def);
    // A negative mass becomes 1 and a position containing NaN becomes the origin; the body is
    // still created.
    EXPECT_EQ(world.mass(body), 1.0f);
    EXPECT_EQ(world.position(body), Vector3{});
    ColliderDef box;
    box.size = {0, -1, NAN};
    box.layer = 40;
    // Unusable sizes and the out-of-range layer do not reject the collider: it gets a valid handle
    // and lands on layer 0.
    ColliderHandle c = world.addCollider(body, box);
    EXPECT_TRUE(world.isValid(c));
    EXPECT_EQ(world.colliderLayer(c), 0);
    world.setVelocity(body, {INFINITY, 0, 0});
    world.step(kStep);
    world.step(-1.0f);
    EXPECT_TRUE(std::isfinite(world.position(body).y));
    EXPECT_TRUE(log.contains("mass must be positive"));
    EXPECT_TRUE(log.contains("layer 40"));
    EXPECT_TRUE(log.contains("setVelocity with a non-finite vector"));
    EXPECT_TRUE(log.contains("positive finite dt"));

    std::vector<Vector3> verts{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // With three vertices, the triangle 0, 1, 7 points past the end and the final 5 is an
    // incomplete triple, so 0, 1, 2 alone survives. One UV for three vertices does not match
    // either, and the mesh ends up without UVs.
    auto broken = std::make_shared<CollisionMesh>(verts, std::vector<uint32_t>{0, 1, 7, 0, 1, 2, 5},
                                                  std::vector<Vector2>{{0, 0}}, "broken");
    EXPECT_EQ(broken->triangleCount(), 1);
    EXPECT_FALSE(broken->hasUvs());
    EXPECT_TRUE(log.contains("'broken'"));

    ColliderDef huge;
    huge.shape = ColliderShape::TriangleMesh;
    huge.mesh = gridMesh(100.0f, 200.0f);
    BodyDef ground;
    ground.isStatic = true;
    world.addCollider(world.createBody(ground), huge);
    EXPECT_TRUE(log.contains("triangle edges of"));
}

} // namespace
