// How a knocked traffic car steers and throttles toward its next corner from its sensing rays, and
// when it backs out of a blockage.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tests/game/traffic/TrafficCarFixture.h"

namespace game::test {
namespace {

constexpr float kNoHit = -1.0f;

struct SteeringCase {
    std::string name;
    std::array<float, 4> hits; // rays at -40, -20, 0 and +20 degrees
    Vector3 target;            // the car stands at (0, 0.6, 0)
    float yaw = 0.0f;
    float previousHorizontal = 0.0f;
    float speed = 0.0f; // mph
    float horizontal;   // expected InputHorizontal
    float throttle;     // expected InputAcceleration
    bool countsTowardReverse;
};

class Steering : public TrafficCarFixture, public testing::WithParamInterface<SteeringCase> {};

TEST_P(Steering, GivesSteeringThrottleAndReverseTimer) {
    const SteeringCase& c = GetParam();
    TrafficCar& car = spawnCar({0, 0.6f, 0}, c.yaw);
    step(1, kDt); // the frame time the calculation reads
    car.ai->RaycastHitDistance = {c.hits.begin(), c.hits.end()};
    car.ai->Inputs.InputHorizontal = c.previousHorizontal;
    car.ai->Inputs.Speed = c.speed;
    const float distance = car.ai->AIInputCalculation(car.go->transform()->position(), c.target);

    EXPECT_NEAR(distance, Vector3::distance({0, 0.6f, 0}, c.target), 1e-4f);
    EXPECT_NEAR(car.ai->Inputs.InputHorizontal, c.horizontal, 1e-3f);
    EXPECT_NEAR(car.ai->Inputs.InputAcceleration, c.throttle, 1e-3f);
    EXPECT_FALSE(car.ai->Inputs.WantToReverse);
    EXPECT_NEAR(car.ai->Inputs.WantToReverseTimer, c.countsTowardReverse ? kDt : 0.0f, 1e-6f);
}

const Vector3 kAhead{0, 0.6f, 20};
const Vector3 kSlightlyRight{2, 0.6f, 20}; // 5.71 degrees right of the nose

INSTANTIATE_TEST_SUITE_P(
    Cases, Steering,
    testing::Values(
        SteeringCase{"NothingSeenFullThrottleStraight",
                     {kNoHit, kNoHit, kNoHit, kNoHit},
                     kAhead,
                     0,
                     0,
                     0,
                     0,
                     1,
                     false},
        // Centre ray: 12 m slows to 0.3; 5 m gives nothing (raised to the 0.1 floor) and counts as
        // blocked; 2 m is negative (-0.117) and counts too. It also steers the way the car turns.
        SteeringCase{"CentreHitAt12m", {kNoHit, kNoHit, 12, kNoHit}, kAhead, 0, 0, 0, -0.15f, 0.3f, false},
        SteeringCase{"CentreHitAt5m", {kNoHit, kNoHit, 5, kNoHit}, kAhead, 0, 0, 0, -0.2083f, 0.1f, true},
        SteeringCase{"CentreHitAt2m", {kNoHit, kNoHit, 2, kNoHit}, kAhead, 0, 0, 0, -0.2333f, 0.1f, true},
        SteeringCase{"CentreHitWhileTurningRight",
                     {kNoHit, kNoHit, 12, kNoHit},
                     kAhead,
                     0,
                     0.5f,
                     0,
                     0.15f,
                     0.3f,
                     false},
        // Side rays push away from their side whatever the distance.
        SteeringCase{"FarLeftRay", {3, kNoHit, kNoHit, kNoHit}, kAhead, 0, 0, 0, 0.1f, 1, false},
        SteeringCase{"NearLeftRay", {kNoHit, 14, kNoHit, kNoHit}, kAhead, 0, 0, 0, 0.6f, 1, false},
        SteeringCase{"RightRay", {kNoHit, kNoHit, kNoHit, 1}, kAhead, 0, 0, 0, -0.6f, 1, false},
        SteeringCase{"BothSidesCancel", {kNoHit, 4, kNoHit, 4}, kAhead, 0, 0, 0, 0, 1, false},
        SteeringCase{"AllFourRays", {12, 12, 12, 12}, kAhead, 0, 0, 0, -0.05f, 0.3f, false},
        // Heading error: a target on the right steers right (positive), on the left steers left.
        SteeringCase{"TargetRight", {kNoHit, kNoHit, kNoHit, kNoHit}, {20, 0.6f, 0}, 0, 0, 0, 1, 1, false},
        SteeringCase{"TargetLeft", {kNoHit, kNoHit, kNoHit, kNoHit}, {-20, 0.6f, 0}, 0, 0, 0, -1, 1, false},
        SteeringCase{"TargetSlightlyRight",
                     {kNoHit, kNoHit, kNoHit, kNoHit},
                     kSlightlyRight,
                     0,
                     0,
                     0,
                     0.2855f,
                     1,
                     false},
        SteeringCase{
            "TargetBehindTurnsRight", {kNoHit, kNoHit, kNoHit, kNoHit}, {0, 0.6f, -20}, 0, 0, 0, 1, 1, false},
        SteeringCase{
            "TurnedCarTargetAhead", {kNoHit, kNoHit, kNoHit, kNoHit}, {20, 0.6f, 0}, 90, 0, 0, 0, 1, false},
        SteeringCase{
            "TurnedCarTargetRight", {kNoHit, kNoHit, kNoHit, kNoHit}, {0, 0.6f, -20}, 90, 0, 0, 1, 1, false},
        // Throttle eases for turning at speed; above top speed it never asks for more.
        SteeringCase{"TurningAtHalfSpeed",
                     {kNoHit, kNoHit, kNoHit, kNoHit},
                     kSlightlyRight,
                     0,
                     0,
                     40,
                     0.2855f,
                     0.7145f,
                     false},
        SteeringCase{"OverTopSpeedStraight", {kNoHit, kNoHit, kNoHit, kNoHit}, kAhead, 0, 0, 90, 0, 0, false},
        SteeringCase{
            "OverTopSpeedTurning", {kNoHit, kNoHit, kNoHit, kNoHit}, {20, 0.6f, 0}, 0, 0, 90, 1, -1, false}),
    [](const auto& info) { return info.param.name; });

TEST(FixDegrees, BringsAnglesIntoTheHalfOpenRange) {
    EXPECT_FLOAT_EQ(AICarHandler::FixDegrees(-180.0f), 0.0f);
    EXPECT_FLOAT_EQ(AICarHandler::FixDegrees(90.0f), -90.0f);
    EXPECT_FLOAT_EQ(AICarHandler::FixDegrees(-90.0f), 90.0f);
    EXPECT_FLOAT_EQ(AICarHandler::FixDegrees(0.0f), -180.0f);
    EXPECT_FLOAT_EQ(AICarHandler::FixDegrees(720.0f + 45.0f), -135.0f);
    EXPECT_FLOAT_EQ(AICarHandler::FixDegrees(-530.0f), 10.0f);
}

// ---- reverse timer -------------------------------------------------------------------------------

class ReverseTimer : public TrafficCarFixture {
protected:
    void SetUp() override {
        TrafficCarFixture::SetUp();
        car = &spawnCar();
        step(1, kDt);
        car->ai->Inputs.Speed = 10.0f; // rolling: only what the rays see blocks it
    }
    void see(float centre) { car->ai->RaycastHitDistance = {kNoHit, kNoHit, centre, kNoHit}; }
    // Calls the calculation once a frame until WantToReverse becomes `wanted`; seconds taken.
    float secondsUntilReverseIs(bool wanted, float limit = 20.0f) {
        int calls = 0;
        while (car->ai->Inputs.WantToReverse != wanted && calls * kDt < limit) {
            car->ai->AIInputCalculation(car->go->transform()->position(), kSlightlyRight);
            ++calls;
        }
        return calls * kDt;
    }
    TrafficCar* car = nullptr;
};

TEST_F(ReverseTimer, TwoSecondsBlockedReversesUntilFiveSecondsClearThenHoldsOffTenSeconds) {
    see(5.0f);
    EXPECT_NEAR(secondsUntilReverseIs(true), 2.0f, kDt + 1e-4f);
    // Backing out: slow, with the steering mirrored (the nose swings away from the target side).
    EXPECT_FLOAT_EQ(car->ai->Inputs.InputAcceleration, -0.2f);
    EXPECT_NEAR(car->ai->Inputs.InputHorizontal, -0.2855f, 1e-3f);

    see(kNoHit);
    EXPECT_NEAR(secondsUntilReverseIs(false), 5.0f, kDt + 1e-4f);
    EXPECT_FLOAT_EQ(car->ai->Inputs.WantToReverseTimer, -8.0f);
    EXPECT_GT(car->ai->Inputs.InputAcceleration, 0.0f);

    // Right after a reverse it takes ten seconds of blockage before the next one.
    see(5.0f);
    EXPECT_NEAR(secondsUntilReverseIs(true), 10.0f, kDt + 1e-4f);
}

TEST_F(ReverseTimer, ThrottleWithoutMovingCountsAsBlocked) {
    see(kNoHit);
    car->ai->Inputs.Speed = 2.0f; // under 5 mph with the throttle open
    const float t = secondsUntilReverseIs(true);
    EXPECT_GE(t, 2.0f);
    EXPECT_LE(t, 2.0f + 2 * kDt + 1e-4f); // the first call opens the throttle, then the timer runs
}

TEST_F(ReverseTimer, AShortBlockageFadesAway) {
    see(5.0f);
    for (int i = 0; i < 75; ++i) // 1.5 s blocked
        car->ai->AIInputCalculation(car->go->transform()->position(), kSlightlyRight);
    see(kNoHit);
    for (int i = 0; i < 100; ++i) // 2 s clear
        car->ai->AIInputCalculation(car->go->transform()->position(), kSlightlyRight);
    EXPECT_FLOAT_EQ(car->ai->Inputs.WantToReverseTimer, 0.0f);
    see(5.0f);
    EXPECT_NEAR(secondsUntilReverseIs(true), 2.0f, kDt + 1e-4f)
        << "a fresh blockage needs the full two seconds";
}

} // namespace
} // namespace game::test
