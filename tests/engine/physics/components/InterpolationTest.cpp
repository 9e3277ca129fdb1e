// Smoothed bodies: what the transform shows between physics steps at window frame rates, what the
// physics keeps meanwhile, teleports, and runs at the step rate that must not change at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"
#include "tests/engine/physics/components/PhysicsFixture.h"

namespace engine::test {
namespace {

// Runs balls under frames of 1/60 s, shorter than the 0.02 s physics step, so frames and steps
// drift apart and smoothing has something to show. Small components act inside the step to move a
// body or log its start pose; after a frame the tests compare that log, the body's own position
// and the transform. An unsmoothed twin supplies the motion the physics has to keep. Further cases
// teleport the body, switch it off and on, extrapolate it, and run frames of one full step.
constexpr float kWindowDt = 1.0f / 60.0f;

// Moves a kinematic body at a steady speed with MovePosition.
struct Mover : Component {
    Vector3 velocity;
    // Starts from the body's position, not the transform's, so a smoothed pose cannot leak into
    // the motion. At 3 m/s and a 0.02 s step each call asks for 0.06 m more.
    void fixedUpdate() override {
        auto* rb = getComponent<Rigidbody>();
        rb->MovePosition(rb->position() + velocity * Time::fixedDeltaTime());
    }
};

// Keeps the physics pose each step starts from, and whether step code found it in the transform.
struct StepLog : Component {
    Vector3 before;
    bool transformWasPhysics = true;
    void fixedUpdate() override {
        auto* rb = getComponent<Rigidbody>();
        // Runs ahead of the step's movement, so after the frame this is the older of the two poses
        // that smoothing blends, and rb->position() is the newer. A frame without a step leaves it
        // as it was.
        before = rb->position();
        // Sticky: one mismatch keeps the flag false, so a single check after the loop covers all
        // the steps.
        transformWasPhysics = transformWasPhysics && transform()->position() == rb->position();
    }
};

// Game code turning the object every frame: a rotation-only change of the transform.
struct Turner : Component {
    void update() override { transform()->setRotation(Quaternion::euler(0, 3.0f * Time::frameCount(), 0)); }
};

class Smoothing : public PhysicsFixture {
protected:
    GameObject* body(const std::string& name, Vector3 at, RigidbodyInterpolation mode) {
        GameObject* go = ball(at, 0.5f, 1.0f, name);
        go->getComponent<Rigidbody>()->setInterpolation(mode);
        return go;
    }
    static float along(Vector3 v, Vector3 axis) { return Vector3::dot(v, axis); }
    // How far the frame's time has gone toward the next step, 0..1.
    float alpha() const {
        // With 0.0133 s left over from a 0.02 s step this gives about 0.67, the share of the way
        // from the older pose to the newer.
        return static_cast<float>(world->time().accumulator / world->time().fixedDeltaTime);
    }
};

struct MotionCase {
    const char* name;
    bool kinematic; // moved by MovePosition along +x; otherwise falling
    bool turned;    // game code sets the rotation every frame (the position stays smoothing's)
};

class SmoothedMotion : public Smoothing, public testing::WithParamInterface<MotionCase> {};

TEST_P(SmoothedMotion, ShowsThePoseBetweenTheLastTwoStepsWhileThePhysicsKeepsItsOwn) {
    const MotionCase& c = GetParam();
    physics->physicsWorld().setGravity(c.kinematic ? Vector3{} : Vector3{0, -9.81f, 0});
    // The axis points along the motion, so progress grows in both cases and the same comparisons
    // serve falling and sliding.
    const Vector3 axis = c.kinematic ? Vector3::right() : Vector3::down();
    GameObject* smooth = body("Smooth", {0, 10, 0}, RigidbodyInterpolation::Interpolate);
    // The 50 m offset lies along z, which is never the measured axis: the two balls cannot touch,
    // and their progress can still be compared exactly.
    GameObject* plain = body("Plain", {0, 10, 50}, RigidbodyInterpolation::None); // its twin
    for (GameObject* go : {smooth, plain}) {
        if (c.kinematic) {
            go->getComponent<Rigidbody>()->setIsKinematic(true);
            go->addComponent<Mover>()->velocity = {3, 0, 0};
        }
        // Both bodies get it, so the interpolation mode stays the only difference between them.
        if (c.turned) go->addComponent<Turner>();
    }
    auto* log = smooth->addComponent<StepLog>();
    auto* rb = smooth->getComponent<Rigidbody>();
    auto* twin = plain->getComponent<Rigidbody>();

    float lastShown = 0.0f;
    int between = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        step(1, kWindowDt);
        SCOPED_TRACE(frame);
        const float now = along(rb->position(), axis);
        const float before = along(log->before, axis);
        const float shown = along(smooth->transform()->position(), axis);
        // The physics moves exactly as the unsmoothed twin: nothing shown was read back as a move.
        EXPECT_EQ(now, along(twin->position(), axis));
        EXPECT_EQ(plain->transform()->position(), twin->position());
        // The first frame is shorter than a step, so the log may not hold a start pose yet; it
        // only seeds lastShown.
        if (frame == 1) {
            lastShown = shown;
            continue;
        }
        EXPECT_GE(shown, std::min(before, now));
        EXPECT_LE(shown, std::max(before, now));
        // Near 0 or 1 rounding may put the shown pose on an end pose, so the strict checks apply
        // only inside this band.
        if (alpha() > 0.05f && alpha() < 0.95f) {
            EXPECT_GT(shown, before);
            EXPECT_LT(shown, now);
            ++between;
        }
        // Must hold in frames without a step too: there both poses stay put and only alpha moves
        // the shown one on.
        EXPECT_GT(shown, lastShown);
        lastShown = shown;
    }
    // Alpha repeats every six frames as 0.83, 0.67, 0.5, 0.33, 0.17 and a step boundary, so about
    // 49 of the frames land in the band. The floor of 30 proves the strict checks really ran.
    EXPECT_GT(between, 30);
    EXPECT_TRUE(log->transformWasPhysics) << "step code must find the physics pose in the transform";
}

INSTANTIATE_TEST_SUITE_P(Bodies, SmoothedMotion,
                         testing::Values(MotionCase{"Falling", false, false},
                                         MotionCase{"KinematicMovePosition", true, false},
                                         MotionCase{"FallingWhileGameCodeTurnsIt", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TeleportCase {
    const char* name;
    void (*put)(GameObject*, Vector3);
};

class SmoothedTeleport : public Smoothing, public testing::WithParamInterface<TeleportCase> {};

TEST_P(SmoothedTeleport, LandsExactlyWithNoSmearFromTheOldPlace) {
    GameObject* go = body("Smooth", {0, 10, 0}, RigidbodyInterpolation::Interpolate);
    auto* rb = go->getComponent<Rigidbody>();
    // 20 frames are 16 steps and two thirds of another, so the shown pose lags behind the body
    // when the teleport comes.
    step(20, kWindowDt);
    ASSERT_NE(go->transform()->position(), rb->position()) << "not smoothing yet";

    const Vector3 target{10, 30, 0};
    GetParam().put(go, target);
    // Checked before any frame runs: the transform has to show the target at once, whichever way
    // the move was made.
    EXPECT_EQ(go->transform()->position(), target);
    for (int frame = 1; frame <= 6; ++frame) {
        step(1, kWindowDt);
        SCOPED_TRACE(frame);
        const Vector3 shown = go->transform()->position();
        // The old place is 10 m off in x, so blending even slightly with it would show here.
        EXPECT_EQ(shown.x, target.x);
        EXPECT_LE(shown.y, target.y);
        EXPECT_GT(shown.y, target.y - 1.0f); // a few steps of falling from there, nothing more
    }
    EXPECT_EQ(rb->position().x, target.x);
    EXPECT_LT(rb->position().y, target.y);
    EXPECT_GE(go->transform()->position().y, rb->position().y);
}

INSTANTIATE_TEST_SUITE_P(Ways, SmoothedTeleport,
                         testing::Values(TeleportCase{"Transform",
                                                      [](GameObject* go, Vector3 p) {
                                                          go->transform()->setPosition(p);
                                                      }},
                                         TeleportCase{"RigidbodyPosition",
                                                      [](GameObject* go, Vector3 p) {
                                                          // Only the body is told of the move here; the
                                                          // transform has to follow without waiting for a
                                                          // step.
                                                          go->getComponent<Rigidbody>()->setPosition(p);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Smoothing, ABodyBackInTheSimulationStartsFromItsPhysicsPoseNotTheShownOne) {
    GameObject* go = body("Smooth", {0, 10, 0}, RigidbodyInterpolation::Interpolate);
    auto* rb = go->getComponent<Rigidbody>();
    step(20, kWindowDt);
    const Vector3 physicsPose = rb->position();
    ASSERT_NE(go->transform()->position(), physicsPose);
    // No step runs between off and on, so the pose must match exactly. A body rebuilt from the
    // transform would jump back to the lagging shown pose.
    go->setActive(false);
    go->setActive(true);
    EXPECT_EQ(rb->position(), physicsPose);
}

TEST_F(Smoothing, ExtrapolateCarriesTheLastStepsMotionOnWithoutLag) {
    physics->physicsWorld().setGravity({});
    GameObject* go = body("Ahead", {0, 0, 0}, RigidbodyInterpolation::Extrapolate);
    auto* rb = go->getComponent<Rigidbody>();
    rb->setIsKinematic(true);
    go->addComponent<Mover>()->velocity = {3, 0, 0};
    // The first frame is left unchecked, as it is too short for a step and there is no motion to
    // carry on yet.
    step(1, kWindowDt);
    for (int frame = 2; frame <= 40; ++frame) {
        step(1, kWindowDt);
        SCOPED_TRACE(frame);
        const double time = world->time().time;
        // After frame 2 the time is 0.0333 s with one step done: the body is at 0.06 m, and two
        // thirds of a step more shows 0.1 m, which is 3 times 0.0333.
        EXPECT_NEAR(go->transform()->position().x, 3.0 * time, 1e-4);
        EXPECT_NEAR(rb->position().x, 3.0 * world->time().fixedTime, 1e-4);
    }
}

// Frames of exactly one step: every mode shows the physics pose, as before smoothing existed.
TEST_F(Smoothing, FramesAtTheStepRateShowThePhysicsPoseInEveryMode) {
    ground();
    std::vector<GameObject*> boxes;
    float z = 0.0f;
    // One tumbling box and one kinematic slider per mode, with the groups 10 m apart in z so that
    // they do not meet.
    for (RigidbodyInterpolation mode : {RigidbodyInterpolation::None, RigidbodyInterpolation::Interpolate,
                                        RigidbodyInterpolation::Extrapolate}) {
        GameObject* go = box({0, 2, z}, {1, 1, 1}, 1.0f, "Box");
        auto* rb = go->getComponent<Rigidbody>();
        rb->setInterpolation(mode);
        rb->setAngularVelocity({2, 1, 3}); // tumbles onto the ground
        rb->setVelocity({1, 0, 0});
        boxes.push_back(go);
        GameObject* slider = body("Slider", {-5, 5, z}, mode);
        slider->getComponent<Rigidbody>()->setIsKinematic(true);
        slider->addComponent<Mover>()->velocity = {2, 0, 1};
        boxes.push_back(slider);
        z += 10.0f;
    }
    for (int frame = 1; frame <= 100; ++frame) {
        step();
        for (GameObject* go : boxes) {
            auto* rb = go->getComponent<Rigidbody>();
            ASSERT_EQ(go->transform()->position(), rb->position()) << frame;
            // The transform keeps rotations normalised, as it always has.
            ASSERT_EQ(go->transform()->rotation(), rb->rotation().normalized()) << frame;
        }
    }
}

} // namespace
} // namespace engine::test
