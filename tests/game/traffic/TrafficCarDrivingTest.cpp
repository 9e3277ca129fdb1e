// The knocked traffic car's driving: torque demand, wheel colliders, the sensing fan and the
// corner-by-corner following of its rejoin plan, and its return to the lane.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tests/game/traffic/TrafficCarFixture.h"

namespace game::test {
namespace {

using TrafficCarDriving = TrafficCarFixture;

// Calls UpdateVehicle directly, so each call is one step of the demand. Each step closes a tenth
// of the gap to 5500: from 0 to 550, then 550 + 0.1 * 4950 = 1045.
TEST_F(TrafficCarDriving, ThrottleThatChangesSignStartsTheDemandFromNothing) {
    TrafficCar& car = spawnCar();
    step(1, kDt);
    AICarInputs& in = car.ai->Inputs;
    in.InputAcceleration = 1.0f;
    car.ai->UpdateVehicle();
    EXPECT_FLOAT_EQ(in.WantedRPM, 550.0f);
    car.ai->UpdateVehicle();
    EXPECT_FLOAT_EQ(in.WantedRPM, 1045.0f);
    EXPECT_FLOAT_EQ(in.RPMPercent, 1045.0f / 5500.0f);

    in.InputAcceleration = -1.0f;
    car.ai->UpdateVehicle();
    EXPECT_FLOAT_EQ(in.WantedRPM, 0.0f) << "one frame at nothing on a sign change";
    car.ai->UpdateVehicle();
    // Reverse builds up from zero towards -5500 by the same tenth. The percentage does not go
    // negative and stays at 0.
    EXPECT_FLOAT_EQ(in.WantedRPM, -550.0f);
    EXPECT_FLOAT_EQ(in.RPMPercent, 0.0f);

    in.InputAcceleration = 0.0f;
    car.ai->UpdateVehicle();
    EXPECT_FLOAT_EQ(in.WantedRPM, 0.0f) << "no throttle, no demand";
}

// ---- wheel colliders each physics step ------------------------------------------------------------

struct SlipCase {
    std::string name;
    int rearWheels;
    float speed; // mph
    float slip;  // after one step from 3
};

class SlipRelax : public TrafficCarFixture, public testing::WithParamInterface<SlipCase> {};

// Slip eases towards 1, and each rear wheel takes its own share of the excess within the same
// step. With two wheels standing, 3 becomes 2.96 and then 1 + 2 * 0.98 * 0.98 = 2.9208. The number
// of rear wheels therefore sets how fast a slide ends.
TEST_P(SlipRelax, EachRearWheelRelaxesSlipOncePerStep) {
    const SlipCase& c = GetParam();
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    TrafficCar& car = spawnCar();
    // Drops the rear right wheel from the list, so the slip is relaxed once per step instead of
    // twice.
    if (c.rearWheels == 1) car.ai->Config.RearWheels = {car.wheels[2]};
    car.ai->Config.Slip = 3.0f; // as after a handbrake slide
    car.ai->Inputs.Speed = c.speed;
    step(1, kDt); // one physics step
    EXPECT_NEAR(car.ai->Config.Slip, c.slip, 1e-5f);
    // Friction follows the slip: the front wheels saw it first, each rear wheel after its own update.
    EXPECT_NEAR(car.wheels[0]->forwardFriction().stiffness, 1.0f / 3.0f, 1e-5f);
    // The excess above 1 shrinks by 2 % per wheel when standing and by 0.2 % when rolling. The
    // spawned car has a base stiffness of 1, so the expected friction is simply 1 / slip, here 1 /
    // 2.96 for the first rear wheel when standing.
    const float afterFirst = 1.0f + (3.0f - 1.0f) * (c.speed > 1.0f ? 0.998f : 0.98f);
    EXPECT_NEAR(car.wheels[2]->sidewaysFriction().stiffness, 1.0f / afterFirst, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlipRelax,
                         testing::Values(SlipCase{"TwoWheelsStanding", 2, 0.0f, 1.0f + 2.0f * 0.98f * 0.98f},
                                         SlipCase{"TwoWheelsRolling", 2, 10.0f,
                                                  1.0f + 2.0f * 0.998f * 0.998f},
                                         SlipCase{"OneWheelStanding", 1, 0.0f, 1.0f + 2.0f * 0.98f}),
                         [](const auto& info) { return info.param.name; });

// The demand is written straight into the inputs and the car stays on its lane, so the step only
// hands it out to the wheels. The last check shows that handing it out without braking leaves the
// demand as it was.
TEST_F(TrafficCarDriving, DriveGoesHalfToEachFrontWheelAndWholeToEachRearWheel) {
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    TrafficCar& car = spawnCar();
    car.ai->Inputs.WantedRPM = 1000.0f;
    step(1, kDt);
    for (int i : {0, 1}) {
        EXPECT_FLOAT_EQ(car.wheels[i]->motorTorque(), 500.0f);
        EXPECT_FLOAT_EQ(car.wheels[i]->brakeTorque(), 0.0f);
    }
    for (int i : {2, 3})
        EXPECT_FLOAT_EQ(car.wheels[i]->motorTorque(), 1000.0f) << "rear wheel " << i;
    EXPECT_FLOAT_EQ(car.ai->Inputs.WantedRPM, 1000.0f);
}

TEST_F(TrafficCarDriving, BrakingCutsTheDriveOfBothRearWheelsAlike) {
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    TrafficCar& car = spawnCar();
    // A demand in reverse, so the test also covers braking while the wheels would be driven
    // backwards.
    car.ai->Inputs.WantedRPM = -1000.0f;
    car.ai->Inputs.InputBrake = 1.0f;
    step(1, kDt);
    EXPECT_FLOAT_EQ(car.wheels[0]->brakeTorque(), 5500.0f);
    EXPECT_FLOAT_EQ(car.wheels[1]->brakeTorque(), 5500.0f);
    // Neither rear wheel is driven while braking, so the axle does not pull the car to one side.
    EXPECT_FLOAT_EQ(car.wheels[2]->motorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(car.wheels[3]->motorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque(), 5500.0f);
    EXPECT_FLOAT_EQ(car.wheels[3]->brakeTorque(), 5500.0f);
    // Braking clears the demand itself and not just the torque on the wheels, so no old drive is
    // left when the brake is released.
    EXPECT_FLOAT_EQ(car.ai->Inputs.WantedRPM, 0.0f);

    car.ai->Inputs.IsHandbrakeActive = true; // the handbrake holds the rear wheels only
    step(1, kDt);
    // InputBrake is still 1 here, yet the front wheels are free: the handbrake takes the place of
    // the foot brake instead of adding to it.
    EXPECT_FLOAT_EQ(car.wheels[0]->brakeTorque(), 0.0f);
    EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque(), 5500.0f);
}

struct SteerCase {
    std::string name;
    float input;
    // Share of top speed. The rows at 0 and 1 expect the same angles, so the steering lock must
    // not depend on it.
    float speedPercent;
};

class FrontSteering : public TrafficCarFixture, public testing::WithParamInterface<SteerCase> {};

// At 50 degrees a second a step of 0.02 s turns the wheel by 1 degree, so it stands at 10 after
// ten steps. Thirty steps would make 30, but the limit of 20 * 0.9 = 18 holds it, on both front
// wheels and to either side.
TEST_P(FrontSteering, TurnsFiftyDegreesASecondToNineTenthsOfFullLock) {
    const SteerCase& c = GetParam();
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    TrafficCar& car = spawnCar();
    car.ai->Inputs.InputHorizontal = c.input;
    car.ai->Inputs.SpeedPercent = c.speedPercent;
    const float sign = c.input > 0 ? 1.0f : -1.0f;
    step(1, kDt);
    EXPECT_NEAR(car.wheels[0]->steerAngle(), sign * 1.0f, 1e-4f);
    step(9, kDt);
    EXPECT_NEAR(car.wheels[1]->steerAngle(), sign * 10.0f, 1e-3f);
    step(20, kDt);
    // 20 degrees of lock times the 0.9 limit, at any speed.
    EXPECT_NEAR(car.wheels[0]->steerAngle(), sign * 18.0f, 1e-3f);
    EXPECT_NEAR(car.wheels[1]->steerAngle(), sign * 18.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontSteering,
                         testing::Values(SteerCase{"RightStanding", 1.0f, 0.0f},
                                         SteerCase{"LeftStanding", -1.0f, 0.0f},
                                         SteerCase{"RightAtTopSpeed", 1.0f, 1.0f}),
                         [](const auto& info) { return info.param.name; });

// The same demand turns the rear wheels in the rejoin mode after a single step. Here three steps
// leave them without torque.
TEST_F(TrafficCarDriving, OnlyTheRejoinModeDrivesTheWheels) {
    manager->ActionWhenHitSetting = ActionWhenHit::StopBecomePhysical;
    TrafficCar& car = spawnCar();
    car.ai->Inputs.WantedRPM = 1000.0f;
    step(3, kDt);
    EXPECT_FLOAT_EQ(car.wheels[2]->motorTorque(), 0.0f);
}

// ---- sensing fan ---------------------------------------------------------------------------------

struct FanCase {
    std::string name;
    float bearing; // degrees right of the nose where a barrier stands, 8 m away
    int ray;       // the ray that sees it, -1 for none
};

class SensingFan : public TrafficCarFixture, public testing::WithParamInterface<FanCase> {};

TEST_P(SensingFan, OneRayPerFrameFindsWhatStandsInItsDirection) {
    const FanCase& c = GetParam();
    TrafficCar& car = spawnCar({0, 0.6f, 0});
    const float rad = c.bearing * Mathf::Deg2Rad;
    // Puts the barrier on a circle of 8 m around the car and turns it by the same angle, so that
    // its near face is square to the ray. The face is then 7.5 m from the car's centre at each
    // bearing, and one expected distance serves all rows.
    wall->transform()->setPosition({8.0f * std::sin(rad), 0.6f, 8.0f * std::cos(rad)});
    wall->transform()->setRotation(Quaternion::euler(0, c.bearing, 0));
    wall->addComponent<BoxCollider>()->setSize({1.0f, 2.0f, 1.0f});
    // Lets the physics world take in the new collider before the casts. The car is on its lane and
    // casts nothing by itself in this frame, which is why the first ray index is still 0 below.
    step(1, kDt);
    // Each call casts one ray and moves on to the next, so four calls refresh the whole fan. In
    // between, a stored distance can be up to three calls old.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(car.ai->CurRaycastId(), i);
        car.ai->UpdateRaycasts();
    }
    EXPECT_EQ(car.ai->CurRaycastId(), 0) << "wraps after the fourth ray";
    ASSERT_EQ(car.ai->RaycastHitDistance.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        if (i == c.ray)
            EXPECT_NEAR(car.ai->RaycastHitDistance[i], 6.5f, 0.05f)
                << "the sphere's edge meets the near face";
        else
            EXPECT_EQ(car.ai->RaycastHitDistance[i], -1.0f) << "ray " << i;
    }
}

// The rays stand 20 degrees apart from -40 to 20, so the fan reaches further to the left than to
// the right. A ray that finds nothing stores -1, which is what all four hold for the barrier at 40
// degrees.
INSTANTIATE_TEST_SUITE_P(Cases, SensingFan,
                         testing::Values(FanCase{"FarLeft", -40, 0}, FanCase{"Left", -20, 1},
                                         FanCase{"Ahead", 0, 2}, FanCase{"Right", 20, 3},
                                         FanCase{"FarRightIsNotCovered", 40, -1}),
                         [](const auto& info) { return info.param.name; });

// The second car stands where the Ahead row puts its barrier, so the third ray would report it if
// its layer counted.
TEST_F(TrafficCarDriving, TrafficAndRoadAreNotObstacles) {
    TrafficCar& car = spawnCar({0, 0.6f, 0});
    TrafficCar& other = spawnCar({0, 0.6f, 8});
    other.rb->setIsKinematic(true);
    step(1, kDt);
    for (int i = 0; i < 4; ++i)
        car.ai->UpdateRaycasts();
    EXPECT_EQ(car.ai->RaycastHitDistance[2], -1.0f) << "only the manager's obstacle layers are sensed";
}

// ---- following the plan --------------------------------------------------------------------------

struct CornerCase {
    std::string name;
    int planPoints;    // GeneratedPath size; the car drives to point 0
    float cornerAhead; // metres to the corner being driven to
    int corners;       // corners of the current navigation path
    int startCorner;
    int expectCorner;
    int expectPathId;
    bool expectPathKept;
};

class CornerFollowing : public TrafficCarFixture, public testing::WithParamInterface<CornerCase> {};

// Calls UpdateAIInputs once on a hand-made path. A corner closer than 15 m moves CornerId on by
// one. When that passes the last corner, CurPathId moves to the next plan point and the path is
// dropped. On the last plan point neither happens, and the car keeps driving at its corner.
TEST_P(CornerFollowing, AdvancesWithinFifteenMetresExceptOnTheLastPlanPoint) {
    const CornerCase& c = GetParam();
    TrafficCar& car = spawnCar({0, 0.6f, 0});
    step(1, kDt);
    NavMeshPath path;
    path.status = NavMeshPathStatus::PathComplete;
    // Only the start corner gets the distance under test, and the others lie at least 50 m off.
    // Corner 0 is then moved to the car, as the start of a path, so startCorner must be 1 or more
    // for the distance to survive.
    for (int i = 0; i < c.corners; ++i)
        path.corners.push_back({0.0f, 0.6f, i == c.startCorner ? c.cornerAhead : 50.0f + 10.0f * i});
    path.corners[0] = {0.0f, 0.6f, 0.0f};
    AICarVehicleData& p = car.ai->PathData;
    p.Path = path;
    p.CornerId = c.startCorner;
    p.HasPathGenerated = true;
    // The plan points lie 100 m away so that the car cannot count as having arrived during the
    // call.
    p.GeneratedPath.assign(static_cast<size_t>(c.planPoints), Vector3{0.0f, 0.6f, 100.0f});
    car.ai->UpdateAIInputs();
    EXPECT_EQ(p.CornerId, c.expectCorner);
    EXPECT_EQ(p.CurPathId, c.expectPathId);
    EXPECT_EQ(p.Path.has_value(), c.expectPathKept);
    EXPECT_FALSE(p.HasReachedDestination);
    EXPECT_GT(car.ai->Inputs.InputAcceleration, 0.0f) << "drives at the corner";
}

// In the third row corner 2 is the last of three, so CornerId ends at 3, one past the end. That is
// harmless only because the path is dropped in the same call.
INSTANTIATE_TEST_SUITE_P(
    Cases, CornerFollowing,
    testing::Values(CornerCase{"NearCornerAdvances", 2, 5.0f, 3, 1, 2, 0, true},
                    CornerCase{"FarCornerHolds", 2, 20.0f, 3, 1, 1, 0, true},
                    CornerCase{"LastCornerMovesToTheNextPlanPoint", 2, 10.0f, 3, 2, 3, 1, false},
                    CornerCase{"LastPlanPointNeverAdvances", 1, 5.0f, 3, 1, 1, 0, true},
                    CornerCase{"LastPlanPointLastCornerHolds", 1, 5.0f, 3, 2, 2, 0, true}),
    [](const auto& info) { return info.param.name; });

// The corner is 5 m ahead and the plan has a second point, so a complete path would have moved the
// corner on. With a partial one the call must change nothing, and the odd input values make any
// write to them show up.
TEST_F(TrafficCarDriving, APartialPathLeavesTheInputsAsTheyWere) {
    TrafficCar& car = spawnCar();
    step(1, kDt);
    NavMeshPath path;
    path.status = NavMeshPathStatus::PathPartial;
    path.corners = {{0, 0.6f, 0}, {0, 0.6f, 5}};
    car.ai->PathData.Path = path;
    car.ai->PathData.CornerId = 1;
    car.ai->PathData.HasPathGenerated = true;
    car.ai->PathData.GeneratedPath = {{0, 0.6f, 5}, {0, 0.6f, 50}};
    car.ai->Inputs.InputHorizontal = 0.42f;
    car.ai->Inputs.InputAcceleration = 0.3f;
    car.ai->UpdateAIInputs();
    EXPECT_FLOAT_EQ(car.ai->Inputs.InputHorizontal, 0.42f);
    EXPECT_FLOAT_EQ(car.ai->Inputs.InputAcceleration, 0.3f);
    EXPECT_EQ(car.ai->PathData.CornerId, 1);
    EXPECT_FALSE(car.ai->PathData.HasReachedDestination);
}

// ---- end of the rejoin ---------------------------------------------------------------------------

struct EndCase {
    std::string name;
    bool emptyPlan; // else one point, but no navigation mesh to drive it on
};

class RejoinEnd : public TrafficCarFixture, public testing::WithParamInterface<EndCase> {};

// Both rows mark a plan as generated that gives the car nowhere to drive. The first frame only
// notes that the destination is reached, and the second puts the car back on its lane: kinematic,
// wheel colliders off and the plan cleared.
TEST_P(RejoinEnd, APlanThatCannotBeDrivenSendsTheCarBackToItsLane) {
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    TrafficCar& car = spawnCar();
    run(0.2f);
    car.ai->DebugBringOffRoad();
    ASSERT_FALSE(car.data->IsOnRoad);
    ASSERT_FALSE(car.rb->isKinematic());
    // The rejoin mode does not switch the hazard lights on by itself, so they are lit by hand to
    // show that the return puts them out.
    car.ai->SetHazardsActive(true);
    AICarVehicleData& p = car.ai->PathData;
    p.HasPathGenerated = true;
    if (!GetParam().emptyPlan) p.GeneratedPath = {{0, 0.6f, 30}};

    step(1, kDt);
    EXPECT_TRUE(p.HasReachedDestination);
    EXPECT_FALSE(car.data->IsOnRoad) << "the return happens on the next frame";
    step(1, kDt);
    EXPECT_TRUE(car.data->IsOnRoad);
    EXPECT_TRUE(car.rb->isKinematic());
    EXPECT_TRUE(car.rb->useGravity());
    EXPECT_FALSE(p.HasPathGenerated);
    EXPECT_FALSE(car.ai->IsHazardsActive);
    EXPECT_EQ(car.hazardsOn->localPosition().y, -10000.0f);
    EXPECT_FALSE(car.ai->CacheIsWheelColliderActive);
    for (auto* w : car.wheels)
        EXPECT_FALSE(w->enabled());

    // The next collision counts at once.
    car.ai->onCollisionEnter(hitBy(wall, 5.0f));
    EXPECT_FALSE(car.data->IsOnRoad);
}

INSTANTIATE_TEST_SUITE_P(Cases, RejoinEnd,
                         testing::Values(EndCase{"EmptyPlan", true}, EndCase{"NoNavMesh", false}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace game::test
