// Wheel colliders on a four-wheel rig: resting, driving, braking, sliding, slopes and kerbs.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsScene.h"

namespace {

using namespace engine;
using namespace physics_test;

// Runs a four-wheel car in fixed 0.02 s steps and judges the wheels by how the body moves and what
// their ground contacts report. The usual order is to let the car settle on its springs, set
// torque, brake or steer angle, step the world, then read speed, pose and ground hits; reading too
// early would mix in the settling. No world is shared between tests, and torques stay set until
// changed. The common check for tipping lets the body's up axis lean about 25°, where its y falls
// to 0.9.
bool upright(PhysicsWorld& world, const CarRig& car) {
    return (world.rotation(car.body) * Vector3::up()).y > 0.9f;
}

class CarMass : public testing::TestWithParam<float> {};

TEST_P(CarMass, SettlesOnItsWheelsWithoutJitter) {
    const float mass = GetParam();
    PhysicsWorld world;
    addGround(world);
    // The car starts 5 cm too high, so the springs have a drop to absorb. The same 0.6 m rest
    // height is expected for 800 and 2500 kg alike, so suspension strength has to follow the load.
    CarRig car = addCar(world, mass, {0, kCarRideHeight + 0.05f, 0});
    stepFor(world, 3.0f);
    Vector3 settled = world.position(car.body);
    EXPECT_NEAR(settled.y, kCarRideHeight, 0.01f) << "each wheel carries its share at its rest point";
    float load = 0.0f, sprung = 0.0f;
    for (int i = 0; i < 4; ++i) {
        WheelGroundHit hit;
        ASSERT_TRUE(car.wheel(world, i).getGroundHit(hit)) << "wheel " << i;
        load += hit.force;
        sprung += car.wheel(world, i).sprungMass();
        EXPECT_NEAR(hit.sidewaysSlip, 0.0f, 1e-3f);
        EXPECT_NEAR(hit.forwardSlip, 0.0f, 1e-3f);
    }
    EXPECT_NEAR(load, mass * 9.81f, mass * 9.81f * 0.01f);
    EXPECT_NEAR(sprung, mass, 1e-2f * mass);
    // Keeps the peak over 3 more seconds, since a jittering body could happen to be nearly still
    // at the last step.
    float maxSpeed = 0.0f;
    for (int i = 0; i < 150; ++i) {
        world.step(kStep);
        maxSpeed = std::max(maxSpeed, world.velocity(car.body).magnitude());
    }
    EXPECT_LT(maxSpeed, 0.01f);
    EXPECT_LT(Vector3::distance(world.position(car.body), settled), 2e-3f);
    EXPECT_TRUE(upright(world, car));
}

// The cast to int keeps the decimal point of to_string(float) out of the test name, where it is
// not allowed.
INSTANTIATE_TEST_SUITE_P(Masses, CarMass, testing::Values(800.0f, 1200.0f, 2500.0f),
                         [](const auto& info) { return "kg" + std::to_string(int(info.param)); });

class Car : public testing::Test {
protected:
    void SetUp() override {
        // The ground reaches 1000 m either way along z and the car starts at -900, which leaves
        // 1900 m ahead of it.
        addGround(world, 0.0f, Quaternion::identity(), {400, 1, 2000});
        car = addCar(world, 1200.0f, {0, kCarRideHeight, -900});
        stepFor(world, 0.5f);
    }
    // Drives under motor torque until the car reaches `speed` (m/s), then holds it roughly.
    void driveUpTo(float speed) {
        car.setMotor(world, 600.0f);
        // The cap of 1500 steps, 30 s, ends the loop if the speed is not reached. Nothing is
        // reported then, so a test that relies on the speed has to check it.
        for (int i = 0; i < 1500 && car.forwardSpeed(world) < speed; ++i)
            world.step(kStep);
        car.setMotor(world, 0.0f);
    }
    PhysicsWorld world;
    CarRig car;
};

TEST_F(Car, AcceleratesUnderMotorTorque) {
    Vector3 start = world.position(car.body);
    car.setMotor(world, 300.0f);
    stepFor(world, 4.0f);
    float speed = car.forwardSpeed(world);
    // 4 × 300 N·m at 0.35 m is 3430 N on 1200 kg: about 2.9 m/s², less what the wheels' spin takes.
    EXPECT_GT(speed, 9.0f);
    EXPECT_LT(speed, 12.0f);
    Vector3 moved = world.position(car.body) - start;
    EXPECT_GT(moved.z, 15.0f);
    EXPECT_LT(std::fabs(moved.x), 0.05f) << "straight on";
    for (int i = 0; i < 4; ++i) {
        WheelGroundHit hit;
        ASSERT_TRUE(car.wheel(world, i).getGroundHit(hit));
        EXPECT_LT(hit.forwardSlip, 0.0f) << "driving slip is negative";
        EXPECT_GT(hit.forwardSlip, -0.2f);
        EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.02f);
        // Rpm of a wheel rolling without slip: at 10 m/s and 2.2 m of circumference it is 4.5
        // turns a second, about 273 rpm. A driven wheel turns slightly faster, which the 10%
        // allows for.
        float rollingRpm = speed / (2.0f * Mathf::PI * 0.35f) * 60.0f;
        EXPECT_NEAR(car.wheel(world, i).rpm(), rollingRpm, rollingRpm * 0.1f);
    }
    EXPECT_TRUE(upright(world, car));
}

TEST_F(Car, StopsUnderBrakeTorqueAndStaysStopped) {
    driveUpTo(15.0f);
    ASSERT_GT(car.forwardSpeed(world), 14.0f);
    car.setBrake(world, 3000.0f);
    float lastZ = world.position(car.body).z;
    int steps = 0;
    while (car.forwardSpeed(world) > 0.01f && steps < 500) {
        world.step(kStep);
        ++steps;
    }
    EXPECT_LT(steps, 300) << "15 m/s down to a stop within 6 s";
    float stoppingDistance = world.position(car.body).z - lastZ;
    // By v² / 2d, stopping in 10 m means 11.3 m/s² and in 40 m 2.8 m/s², so the two limits bound
    // the tyre grip from both sides.
    EXPECT_GT(stoppingDistance, 10.0f);
    EXPECT_LT(stoppingDistance, 40.0f);
    stepFor(world, 1.0f); // the body rocks back on its springs once
    Vector3 stopped = world.position(car.body);
    stepFor(world, 2.0f);
    EXPECT_LT(Vector3::distance(world.position(car.body), stopped), 1e-3f);
    EXPECT_LT(world.velocity(car.body).magnitude(), 0.01f);
    EXPECT_TRUE(upright(world, car));
}

TEST_F(Car, ReportsSidewaysSlipWhenPushedSidewaysNotWhenDrivingStraight) {
    driveUpTo(15.0f);
    for (int i = 0; i < 4; ++i) {
        WheelGroundHit hit;
        ASSERT_TRUE(car.wheel(world, i).getGroundHit(hit));
        EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.02f) << "wheel " << i;
    }
    PhysicsWorld pushWorld;
    addGround(pushWorld);
    CarRig pushed = addCar(pushWorld, 1200.0f, {0, kCarRideHeight, 0});
    stepFor(pushWorld, 1.0f);
    // The body is given the speed directly, and one step is enough for the contacts to report it.
    // The car faces +z, so +x is its right and the slip has to be positive.
    pushWorld.setVelocity(pushed.body, {4, 0, 0});
    pushWorld.step(kStep);
    for (int i = 0; i < 4; ++i) {
        WheelGroundHit hit;
        ASSERT_TRUE(pushed.wheel(pushWorld, i).getGroundHit(hit));
        EXPECT_GT(hit.sidewaysSlip, 0.3f) << "wheel " << i << " slides towards its right";
        EXPECT_NEAR(Vector3::dot(hit.sidewaysDir, Vector3::right()), 1.0f, 1e-3f);
    }
    stepFor(pushWorld, 2.0f);
    EXPECT_LT(pushWorld.velocity(pushed.body).magnitude(), 0.05f) << "the tyres scrub the slide off";
}

// Steers the front pair and brakes the rear pair, wheels 2 and 3, so the rear loses its sideways
// hold while the front still pulls the car into the turn.
TEST_F(Car, HandbrakeTurnAtSixtySlidesTheRearWheels) {
    driveUpTo(60.0f / 3.6f);
    ASSERT_GT(car.forwardSpeed(world), 16.0f);
    car.wheel(world, 0).setSteerAngle(25.0f);
    car.wheel(world, 1).setSteerAngle(25.0f);
    car.wheel(world, 2).setBrakeTorque(5000.0f);
    car.wheel(world, 3).setBrakeTorque(5000.0f);
    float maxRearSlip = 0.0f;
    Quaternion before = world.rotation(car.body);
    for (int i = 0; i < 60; ++i) {
        world.step(kStep);
        for (int w = 2; w < 4; ++w) {
            WheelGroundHit hit;
            if (car.wheel(world, w).getGroundHit(hit))
                maxRearSlip = std::max(maxRearSlip, std::fabs(hit.sidewaysSlip));
        }
        ASSERT_TRUE(upright(world, car)) << "step " << i;
    }
    EXPECT_GT(maxRearSlip, 0.3f);
    // A signed angle wraps at 180°, so the 60 steps, 1.2 s, must stay short of a half turn: 200°
    // would read as -160°.
    float yaw = Vector3::signedAngle(before * Vector3::forward(),
                                     world.rotation(car.body) * Vector3::forward(), Vector3::up());
    EXPECT_GT(yaw, 30.0f) << "positive steer turns right, and the locked rear swings out";
}

TEST_F(Car, SteeringTurnsTheWheelAndTheCarRight) {
    driveUpTo(8.0f);
    car.wheel(world, 0).setSteerAngle(15.0f);
    car.wheel(world, 1).setSteerAngle(15.0f);
    Vector3 pos;
    Quaternion rot;
    // Read before another step is taken, so the steer angle has to show in the pose at once.
    car.wheel(world, 0).getWorldPose(pos, rot);
    Vector3 axle = rot * Vector3::right(); // the visible wheel spins about it, so forward rolls round
    Vector3 bodyRight = world.rotation(car.body) * Vector3::right();
    // Projecting the axle onto the ground plane drops its tilt and leaves the yaw between wheel
    // and body.
    EXPECT_NEAR(Vector3::signedAngle(bodyRight, Vector3::projectOnPlane(axle, Vector3::up()), Vector3::up()),
                15.0f, 0.5f);
    car.setMotor(world, 150.0f);
    stepFor(world, 2.0f);
    EXPECT_GT(world.velocity(car.body).x, 1.0f);
    EXPECT_GT(world.angularVelocity(car.body).y, 0.1f);
}

TEST(CarOnSlope, HoldsWithTheBrakesOnAndRollsWithout) {
    for (bool braked : {true, false}) {
        PhysicsWorld world;
        Quaternion tilt = Quaternion::euler(-10, 0, 0); // rises towards +z
        addGround(world, 0.0f, tilt);
        // Turning the offset with the slope sets the car square on it, at about {0, 0.59, -0.10};
        // an unturned offset would put some wheels closer to the ground than others.
        Vector3 start = tilt * Vector3{0, kCarRideHeight, 0};
        CarRig car = addCar(world, 1200.0f, start, tilt);
        // The slope pulls with 1200 × 9.81 × sin 10°, about 2040 N, while the brakes can resist 4
        // × 2000 / 0.35, about 22900 N, so torque is not the limit.
        if (braked) car.setBrake(world, 2000.0f);
        stepFor(world, 2.0f);
        Vector3 settled = world.position(car.body);
        stepFor(world, 3.0f);
        float moved = Vector3::distance(world.position(car.body), settled);
        if (braked) {
            EXPECT_LT(moved, 0.01f);
            EXPECT_LT(world.velocity(car.body).magnitude(), 0.01f);
        } else {
            EXPECT_GT(moved, 3.0f);
            EXPECT_LT(world.position(car.body).z, settled.z) << "downhill";
        }
        EXPECT_TRUE(upright(world, car) || !braked);
    }
}

class CarOverKerb : public testing::TestWithParam<float> {};

TEST_P(CarOverKerb, StaysStableAndKeepsGoing) {
    PhysicsWorld world;
    addGround(world);
    BodyDef kerbDef;
    kerbDef.isStatic = true;
    kerbDef.position = {0, 0.06f, 10};
    ColliderDef kerb;
    kerb.size = {10, 0.12f, 0.4f};
    world.addCollider(world.createBody(kerbDef), kerb);
    CarRig car = addCar(world, GetParam(), {0, kCarRideHeight, 0});
    stepFor(world, 0.5f);
    world.setVelocity(car.body, {0, 0, 8});
    float maxUp = 0.0f;
    for (int i = 0; i < 150; ++i) {
        world.step(kStep);
        Vector3 v = world.velocity(car.body);
        // Checked before the maximum is taken, because std::max would quietly drop a NaN here.
        // Adding the three components catches a NaN or infinity in any of them.
        ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
        maxUp = std::max(maxUp, std::fabs(v.y));
        ASSERT_TRUE(upright(world, car)) << "step " << i;
    }
    // At z = 16 the rear axle, 1.35 m back, is at 14.65, so both axles have crossed the kerb,
    // which ends at 10.2.
    EXPECT_GT(world.position(car.body).z, 16.0f) << "over the kerb";
    EXPECT_GT(maxUp, 0.05f) << "the kerb was felt";
    EXPECT_LT(maxUp, 2.0f);
    EXPECT_GT(car.forwardSpeed(world), 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Masses, CarOverKerb, testing::Values(800.0f, 1200.0f, 2500.0f),
                         [](const auto& info) { return "kg" + std::to_string(int(info.param)); });

TEST(WheelEnabled, ADisabledWheelAppliesNothing) {
    PhysicsWorld world;
    addGround(world);
    CarRig car = addCar(world, 1200.0f, {0, kCarRideHeight, 0});
    stepFor(world, 1.0f);
    for (WheelHandle w : car.wheels)
        world.wheel(w)->setEnabled(false);
    stepFor(world, 2.0f);
    EXPECT_NEAR(world.position(car.body).y, 0.3f, 0.02f) << "down on the body";
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(car.wheel(world, i).isGrounded());
        WheelGroundHit hit;
        EXPECT_FALSE(car.wheel(world, i).getGroundHit(hit));
    }
    // The body lies on the ground with its wheel mounts 0.2 m up, lower than the 0.35 m radius, so
    // the springs start fully squeezed and have to lift the car by 0.3 m.
    for (WheelHandle w : car.wheels)
        world.wheel(w)->setEnabled(true);
    stepFor(world, 2.0f);
    EXPECT_NEAR(world.position(car.body).y, kCarRideHeight, 0.02f) << "back up on the wheels";
}

TEST(WheelPose, SitsOnTheGroundAndSpinsWithTheWheel) {
    PhysicsWorld world;
    addGround(world);
    CarRig car = addCar(world, 1200.0f, {0, kCarRideHeight, 0});
    stepFor(world, 1.0f);
    Vector3 pos;
    Quaternion rot;
    car.wheel(world, 0).getWorldPose(pos, rot);
    // At ride height the mount is at 0.6 - 0.1 = 0.5 and the hub one radius up at 0.35, so the
    // travel checked below is 0.15, half of the 0.3 m.
    EXPECT_NEAR(pos.y, 0.35f, 0.01f);
    EXPECT_NEAR(pos.x, -0.8f, 1e-3f);
    EXPECT_NEAR(car.wheel(world, 0).suspensionTravel(), 0.15f, 0.01f);
    Vector3 upBefore = rot * Vector3::up();
    car.setMotor(world, 200.0f);
    // Seven steps are 0.14 s, in which the wheel turns about 3°: past the 1° asked for, yet far
    // from the half turn after which its top would point backwards.
    for (int i = 0; i < 7; ++i)
        world.step(kStep);
    car.wheel(world, 0).getWorldPose(pos, rot);
    Vector3 upAfter = rot * Vector3::up();
    EXPECT_GT(Vector3::angle(upBefore, upAfter), 1.0f) << "the visible wheel turned on its axle";
    EXPECT_GT(upAfter.z, 0.0f) << "rolling forward tips the wheel's top forwards";
    EXPECT_NEAR(Vector3::dot(rot * Vector3::right(), Vector3::right()), 1.0f, 1e-3f) << "axle stays put";
}

TEST(WheelHandles, DieWithTheirBody) {
    PhysicsWorld world;
    CarRig car = addCar(world, 1000.0f, {0, 1, 0});
    ASSERT_NE(world.wheel(car.wheels[0]), nullptr);
    // Removes one wheel by itself; destroyBody then has to take the rest. The rig keeps its stale
    // handles, so lookups must give null, and the step that follows must cope with the wheels
    // being gone.
    world.destroyWheel(car.wheels[0]);
    EXPECT_EQ(world.wheel(car.wheels[0]), nullptr);
    world.destroyBody(car.body);
    EXPECT_EQ(world.wheel(car.wheels[1]), nullptr);
    world.step(kStep);
    BodyDef def;
    def.isStatic = true;
    EXPECT_TRUE(world.createWheel(world.createBody(def), {}).isNull()) << "static bodies take no wheels";
}

} // namespace
