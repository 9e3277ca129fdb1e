/*
 * Drives spawned cars on the test track in steps of 0.02 s and judges the motion by speed, slide
 * flags, tilt and wheel angles read back after the steps. Each test calls loadTrack() first,
 * because it finds the spawner that spawnCar() needs, and spawnCar() in turn sets the `car`
 * pointer that the driving helpers use. Throttle, steering and handbrake stay as set until the
 * next call, so a phase inherits whatever the previous one left pressed. Slide totals add up
 * slidingWheels() per step and therefore count wheel-steps, up to four for each frame.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/WheelCollider.h"
#include "tests/packages/vehicle/VehicleFixture.h"

namespace vehicle::test {
namespace {

class Acceleration : public VehicleFixture, public testing::WithParamInterface<int> {};

TEST_P(Acceleration, FullThrottleFromRestReachesHundredUprightWithoutSliding) {
    loadTrack();
    spawnCar(GetParam());
    ASSERT_NE(car, nullptr);
    EXPECT_LT(car->speedKmh(), 1.0f);
    throttle(1);
    float seconds = 0.0f;
    int slides = 0;
    bool stayedUpright = true;
    // The 20 s cap ends the loop for a car that never gets to 100 km/h; `seconds` is then about 20
    // and fails the 12 s limit below.
    while (car->speedKmh() < 100.0f && seconds < 20.0f) {
        step();
        seconds += 0.02f;
        slides += slidingWheels(car);
        stayedUpright = stayedUpright && upright(car);
    }
    EXPECT_GT(seconds, 3.0f) << "0-100 km/h";
    EXPECT_LT(seconds, 12.0f) << "0-100 km/h";
    EXPECT_TRUE(stayedUpright);
    EXPECT_EQ(slides, 0) << "straight driving raises no sliding flag";
    EXPECT_LT(std::fabs(car->transform()->position().x), 1.0f) << "it runs straight";
    EXPECT_GT(car->gear(), 1) << "the gearbox shifted up";
}

INSTANTIATE_TEST_SUITE_P(EveryCar, Acceleration, testing::Range(0, 13));

// A straight long enough to find the top speed, away from the track.
class TopSpeed : public VehicleFixture, public testing::WithParamInterface<int> {};

TEST_P(TopSpeed, LevelsOffAroundTwoHundred) {
    loadTrack();
    GameObject* strip = make("LongStrip");
    strip->transform()->setPosition({0, -0.5f, 3000});
    strip->addComponent<BoxCollider>()->setSize({30, 1, 5000});
    spawnCar(GetParam(), {0, 1.05f, 700});
    // This start is 1 m higher than spawnCar()'s default, so the car gets another 0.5 s on top of
    // the 25 settling steps made there.
    step(25);
    throttle(1);
    float peak = 0.0f;
    // 3000 steps are 60 s. Even at the 225 km/h limit, 62.5 m/s, that is 3750 m, so a run from z =
    // 700 ends before z = 4450, still on the strip.
    for (int i = 0; i < 60 * 50; ++i) {
        step();
        peak = std::max(peak, car->speedKmh());
        ASSERT_TRUE(upright(car)) << "at " << car->speedKmh() << " km/h";
    }
    // The peak must fit the car's own figure as well as the fixed band below: with topSpeedKmh at
    // 200 it has to lie between 186 and 204.
    EXPECT_GT(peak, 0.93f * car->topSpeedKmh);
    EXPECT_LT(peak, 1.02f * car->topSpeedKmh);
    EXPECT_GT(peak, 175.0f);
    EXPECT_LT(peak, 225.0f);
}

INSTANTIATE_TEST_SUITE_P(SomeCars, TopSpeed, testing::Values(0, 1, 4, 6, 11));

class Handbrake : public VehicleFixture, public testing::WithParamInterface<int> {};

TEST_P(Handbrake, TurnAtSixtyRaisesTheSlidingFlagOnTwoWheelsForASecond) {
    loadTrack();
    spawnCar(GetParam());
    int straightSlides = 0;
    throttle(1);
    while (car->speedKmh() < 60.0f) {
        step();
        straightSlides += slidingWheels(car);
    }
    // No slide may occur before the turn, which ties the slides counted below to the handbrake and
    // steering.
    EXPECT_EQ(straightSlides, 0);

    steerInput(1);
    handbrake(true);
    throttle(0.5f);
    int run = 0, longest = 0;
    for (int i = 0; i < 150; ++i) {
        // The handbrake is held for steps 0 to 49, one second; the other 100 steps let the slide
        // go on or die out without it.
        if (i == 50) handbrake(false);
        step();
        // A frame with fewer than two sliding wheels resets the run, so `longest` measures one
        // unbroken slide: 30 frames, a gap and 40 more give 40, not 70.
        run = slidingWheels(car) >= 2 ? run + 1 : 0;
        longest = std::max(longest, run);
        ASSERT_TRUE(upright(car));
    }
    EXPECT_GE(longest, 50) << "frames of 0.02 s with at least two wheels sliding";
}

INSTANTIATE_TEST_SUITE_P(EveryCar, Handbrake, testing::Range(0, 13));

TEST_P(Handbrake, StartsADriftThePlayerCanHold) {
    loadTrack();
    spawnCar(GetParam());
    driveUpTo(60);
    // Flick it in with the handbrake, then catch and hold the slide.
    steerInput(1);
    handbrake(true);
    throttle(0.8f);
    step(20);
    handbrake(false);
    int drifting = 0, sliding = 0;
    for (int i = 0; i < 200; ++i) {
        // The correction is worked out again from the current drift angle before every step. At 25
        // degrees it gives no steering and 0.6 throttle; at 40 it gives full steering, (40 - 25) /
        // 15 = 1, and the throttle clamps to 0.
        holdDrift(25.0f);
        step();
        drifting += car->isDrifting() ? 1 : 0;
        sliding += slidingWheels(car) >= 2 ? 1 : 0;
        ASSERT_TRUE(upright(car));
    }
    EXPECT_GT(drifting, 150) << "of 200 frames";
    EXPECT_GT(sliding, 150) << "of 200 frames";
    EXPECT_GT(car->speedKmh(), 20.0f) << "still going, not spun out";
}

TEST_F(VehicleFixture, StabilityHelpKeepsALaneChangeTidy) {
    loadTrack();
    spawnCar(1);
    driveUpTo(110);
    throttle(0.4f);
    float worst = 0.0f;
    // Right, left, then straight, 0.8 s each; the last phase gives the car time to settle before
    // the final wheel check.
    for (float s : {0.6f, -0.6f, 0.0f}) {
        steerInput(s);
        for (int i = 0; i < 40; ++i) {
            step();
            worst = std::max(worst, std::fabs(car->driftAngle()));
            EXPECT_FALSE(car->isDrifting());
        }
    }
    EXPECT_LT(worst, 8.0f);
    EXPECT_EQ(slidingWheels(car), 0);
}

TEST_F(VehicleFixture, SteeringLockShrinksWithSpeed) {
    loadTrack();
    spawnCar(1);
    engine::WheelCollider* front = car->wheels()[0]->collider();
    steerInput(1);
    step(40);
    const float atRest = front->steerAngle();
    // The wheel is centred first so that the car gathers speed in a straight line.
    steerInput(0);
    driveUpTo(120);
    steerInput(0.999f);
    step(15);
    const float fast = std::fabs(front->steerAngle());
    EXPECT_NEAR(atRest, car->steering.lowSpeedAngle, 0.5f);
    EXPECT_LT(fast, 0.6f * atRest);
}

TEST_F(VehicleFixture, BrakesStopWithoutLockingAndHoldingThemReverses) {
    loadTrack();
    spawnCar(1);
    driveUpTo(100);
    const float startZ = car->transform()->position().z;
    // The same input brakes while the car rolls forward and selects reverse once it has stopped,
    // so it is left on for both halves of the test.
    throttle(-1);
    int frames = 0, slides = 0;
    while (car->forwardSpeed() > 0.5f && frames < 500) {
        step();
        ++frames;
        // The sum is per wheel, so a stop of 150 frames could reach 600 wheel-steps but must stay
        // under 15.
        slides += slidingWheels(car);
    }
    // The car was spawned with yaw 0 and faces along z, so the change in z is the braking
    // distance.
    const float distance = car->transform()->position().z - startZ;
    EXPECT_LT(distance, 75.0f) << "metres from 100 km/h";
    EXPECT_GT(distance, 25.0f);
    // ABS keeps the wheels turning; at a crawl a wheel may still stop for a step or two.
    EXPECT_LT(slides, frames / 10) << "wheel-steps sliding";
    step(150); // still holding the brake pedal: reverse
    EXPECT_TRUE(car->isReversing());
    EXPECT_LT(car->forwardSpeed(), -3.0f);
    step(500);
    EXPECT_LT(car->speedKmh(), car->maxReverseKmh + 2.0f);
    throttle(1); // gas while rolling back brakes first, then drives forward
    step(150);
    EXPECT_FALSE(car->isReversing());
    EXPECT_GT(car->forwardSpeed(), 1.0f);
}

TEST_F(VehicleFixture, DisablingTheControllerStopsInputAndFreezesTheFlags) {
    loadTrack();
    spawnCar(1);
    driveUpTo(60);
    steerInput(1);
    handbrake(true);
    step(15);
    // With no wheel sliding, the freeze check below would only compare flags that are false
    // anyway.
    ASSERT_GE(slidingWheels(car), 2);
    std::vector<bool> frozen;
    for (CarWheel* w : car->wheels())
        frozen.push_back(w->isSliding());

    car->setEnabled(false);
    const float atDisable = car->speedKmh();
    handbrake(false);
    throttle(1); // the player keeps pressing: nothing reaches the car
    for (int i = 0; i < 400; ++i) {
        step();
        for (size_t w = 0; w < frozen.size(); ++w)
            ASSERT_EQ(car->wheels()[w]->isSliding(), frozen[w]) << "wheel " << w << " frame " << i;
        for (CarWheel* w : car->wheels())
            ASSERT_EQ(w->collider()->motorTorque(), 0.0f);
    }
    // The speed comes from the rigidbody, in m/s, and the factor 3.6 turns it into km/h to match
    // `atDisable`.
    EXPECT_LT(car->rigidbody()->velocity().magnitude() * 3.6f, atDisable) << "it only coasted";

    car->setEnabled(true);
    // Only the steering is reset; the full throttle set while the controller was off still holds
    // and drives the car forward again.
    steerInput(0);
    const float before = car->forwardSpeed();
    step(150);
    EXPECT_GT(car->forwardSpeed(), before + 5.0f) << "control is back";
    EXPECT_EQ(slidingWheels(car), 0) << "the flags are kept again";
}

} // namespace
} // namespace vehicle::test
