// Transforms and bodies in step both ways; which body a collider belongs to; scale on shapes.

#include <gtest/gtest.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/components/PhysicsFixture.h"

namespace engine::test {
namespace {

using Sync = PhysicsFixture;

// Checks that poses pass between transforms and bodies in both directions: a simulated body moves
// its transform, and a transform moved by game code moves its body before the next step's results
// are read. Colliders find their body through the parent chain, and the tests change that chain,
// the body's enabled state and the scale while the world runs. After most changes a step has to
// run before the result is checked. Rays confirm that the collision shapes moved too, not just the
// reported positions.
TEST_F(Sync, TheBodyWritesItsPoseToItsTransform) {
    ground();
    GameObject* go = box({0, 3, 0});
    auto* rb = go->getComponent<Rigidbody>();
    run(0.3f);
    // 0.3 s of free fall is about 0.44 m, so from 3 the box is near 2.56 and still in the air.
    EXPECT_LT(go->transform()->position().y, 2.8f);
    EXPECT_EQ(go->transform()->position(), rb->position());
    run(3.0f);
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.02f);
    EXPECT_TRUE(rb->IsSleeping() || rb->velocity().magnitude() < 0.05f);
}

TEST_F(Sync, AMovedTransformTeleportsItsBodyAndKeepsItsMotion) {
    ground();
    GameObject* go = box({0, 0.5f, 0});
    auto* rb = go->getComponent<Rigidbody>();
    run(1.0f);
    go->transform()->setPosition({5, 3, 0});
    // The velocity is set before the step that takes up the moved transform, so it is lost if the
    // teleport resets the motion.
    rb->setVelocity({1, 0, 0});
    step();
    // One step of flight from where it was put.
    EXPECT_NEAR(rb->position().x, 5.02f, 0.005f);
    EXPECT_NEAR(rb->position().y, 3.0f, 0.01f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, go->getComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, rb->position().y + 0.5f, 0.01f);
}

TEST_F(Sync, AKinematicBodyFollowsItsTransformAndPushesADynamicOne) {
    ground();
    GameObject* pusher = box({-3, 0.5f, 0}, {1, 1, 1}, 1.0f, "Pusher");
    pusher->getComponent<Rigidbody>()->setIsKinematic(true);
    GameObject* crate = box({0, 0.5f, 0}, {1, 1, 1}, 1.0f, "Crate");
    run(0.5f);
    for (int i = 0; i < 150; ++i) { // 2 m/s for 3 s
        pusher->transform()->setPosition(pusher->transform()->position() + Vector3{0.04f, 0, 0});
        // A step after each small move lets the body see 0.04 m per 0.02 s, a steady push. One big
        // move would give it a single jump.
        step();
    }
    // 150 moves of 0.04 m make 6 m, from -3 to 3. With two half widths of 0.5 between the centres,
    // the crate should be near 4.
    EXPECT_NEAR(pusher->transform()->position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(pusher->getComponent<Rigidbody>()->position().x, 3.0f, 1e-3f);
    // Pushed ahead of it, never passed through.
    EXPECT_GT(crate->transform()->position().x, 3.9f);
}

TEST_F(Sync, ChildCollidersArePartOfTheirParentsBody) {
    ground();
    GameObject* car = make("Car");
    car->transform()->setPosition({0, 3, 0});
    auto* rb = car->addComponent<Rigidbody>();
    GameObject* under = make("Under");
    // With false the child keeps its local values, and the next line sets its place relative to
    // the car.
    under->transform()->setParent(car->transform(), false);
    under->transform()->setLocalPosition({0, -1, 0});
    auto* box = under->addComponent<BoxCollider>();
    GameObject* top = make("Top");
    top->transform()->setParent(car->transform(), false);
    top->transform()->setLocalPosition({0, 0.5f, 0});
    top->addComponent<SphereCollider>()->setRadius(0.25f);
    listen(car, "Car");
    listen(under, "Under");
    run(3.0f);

    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(rb->attachedColliders().size(), 2u);
    // The child's box carries the body: its bottom (1.5 m below the body) rests on the ground.
    EXPECT_NEAR(car->transform()->position().y, 1.5f, 0.03f);
    EXPECT_LT(rb->centerOfMass().y, -0.5f); // the big box below outweighs the small ball above
    // Both the child's object and the body's object heard the landing.
    EXPECT_EQ(journal.count("Under.onCollisionEnter(Ground)"), 1);
    EXPECT_EQ(journal.count("Car.onCollisionEnter(Ground)"), 1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, top->getComponent<SphereCollider>());
    EXPECT_EQ(hit.rigidbody, rb);
    // With a body above the collider the hit names the body's transform, not that of the child
    // that was struck.
    EXPECT_EQ(hit.transform, car->transform());
}

TEST_F(Sync, AColliderMovedUnderABodyJoinsIt) {
    ground();
    GameObject* holder = box({0, 3, 0}, {1, 1, 1}, 1.0f, "Holder");
    // Without gravity the holder hovers, so the motion along z is all that the carried box can
    // show.
    holder->getComponent<Rigidbody>()->setUseGravity(false);
    GameObject* loose = box({4, 1.5f, 0}, {1, 1, 1}, 0.0f, "Loose");
    auto* looseBox = loose->getComponent<BoxCollider>();
    step();
    EXPECT_EQ(looseBox->attachedRigidbody(), nullptr);
    // The box keeps its world place when it changes parent, which is why x is still 4 at the end.
    loose->transform()->setParent(holder->transform());
    step();
    EXPECT_EQ(looseBox->attachedRigidbody(), holder->getComponent<Rigidbody>());
    holder->getComponent<Rigidbody>()->setVelocity({0, 0, 2});
    run(1.0f);
    EXPECT_NEAR(loose->transform()->position().z, 2.0f, 0.05f); // carried along
    EXPECT_NEAR(loose->transform()->position().x, 4.0f, 1e-3f);
}

TEST_F(Sync, ADisabledRigidbodyLeavesItsCollidersStaticAndComesBackWithItsMotion) {
    ground();
    GameObject* go = box({0, 5, 0});
    auto* rb = go->getComponent<Rigidbody>();
    auto* col = go->getComponent<BoxCollider>();
    run(0.5f);
    // Taken just before the body is disabled, to compare with what it has when it returns.
    const Vector3 v = rb->velocity();
    rb->setEnabled(false);
    const float y = go->transform()->position().y;
    run(0.5f);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    EXPECT_EQ(go->transform()->position().y, y);                                  // static: nothing moves it
    // The box's top is 9.5 - y below the ray's start and the ray is 9.6 - y long, so it reaches
    // only 0.1 m past the surface.
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), 10.0f - y - 0.4f)); // still there to hit
    rb->setEnabled(true);
    // Checked before any step, since a step would already add gravity to the velocity.
    EXPECT_NEAR(rb->velocity().y, v.y, 1e-4f);
    step();
    EXPECT_LT(go->transform()->position().y, y);
    EXPECT_EQ(col->attachedRigidbody(), rb);
}

struct ScaleCase {
    const char* name;
    int shape; // 0 box of size 1, 1 sphere of radius 0.5, 2 capsule radius 0.5 height 2 along y
    Vector3 scale;
    float top; // m above the object's origin, where a ray from above hits
};

class ScaledShapes : public PhysicsFixture, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaledShapes, ScaleTheirColliders) {
    const ScaleCase& c = GetParam();
    GameObject* go = make("Shape");
    go->transform()->setLocalScale(c.scale);
    // The shapes keep their default dimensions, so the expected heights rest on the sizes listed
    // in ScaleCase.
    if (c.shape == 0) go->addComponent<BoxCollider>();
    if (c.shape == 1) go->addComponent<SphereCollider>();
    if (c.shape == 2) go->addComponent<CapsuleCollider>();
    RaycastHit hit;
    // No step has run since the collider was added: a query has to see new shapes at once.
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, c.top, 1e-3f);
    // A later scale change applies at the next step.
    go->transform()->setLocalScale(c.scale * 2.0f);
    step();
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 2.0f * c.top, 1e-3f);
}

// Tops worked out: the tall box 0.5 * 4 = 2; the flipped one uses the size of -2, so 0.5 * 2 = 1;
// the sphere 0.5 * 3 = 1.5 from its z scale. The capsule's half height 1 * 2 = 2; scaled across by
// 3, its radius of 1.5 exceeds the half height of 1 and sets the top.
INSTANTIATE_TEST_SUITE_P(Shapes, ScaledShapes,
                         testing::Values(ScaleCase{"BoxTall", 0, {1, 4, 1}, 2.0f},
                                         ScaleCase{"BoxFlipped", 0, {2, -2, 2}, 1.0f},
                                         ScaleCase{"SphereTakesTheLargestAxis", 1, {1, 1, 3}, 1.5f},
                                         ScaleCase{"CapsuleHeightAlongItsAxis", 2, {1, 2, 1}, 2.0f},
                                         ScaleCase{"CapsuleRadiusAcross", 2, {3, 1, 1}, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace engine::test
