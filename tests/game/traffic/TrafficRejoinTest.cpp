// A knocked traffic car in the rejoin mode drives itself back to its lane and the lane manager takes
// it back; it runs one planning routine however often it is hit; and a car reset by the manager is
// silent again after burning.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/CoroutineScheduler.h"
#include "packages/traffic/TrafficLaneData.h"
#include "tests/game/traffic/RejoinRoadFixture.h"
#include "tests/game/traffic/TrafficCarFixture.h"

namespace game::test {
namespace {

// ---- on a road run by the lane manager -----------------------------------------------------------

struct KnockCase {
    std::string name;
    int lane;
    engine::Vector3 shove; // m/s given to the body right after the hit
    float spin;            // rad/s about the vertical
};

class KnockedCarRejoins : public RejoinRoadFixture, public testing::WithParamInterface<KnockCase> {};

TEST_P(KnockedCarRejoins, DrivesBackToItsLaneAndIsTakenBack) {
    const KnockCase& c = GetParam();
    const int id = spawnOnLane(c.lane, 100.0f);
    run(1.0f);
    AICarHandler* ai = car(id);
    ai->DebugBringOffRoad();
    body(id)->setVelocity(c.shove);
    body(id)->setAngularVelocity({0.0f, c.spin, 0.0f});
    ASSERT_FALSE(vehicle(id)->Data->IsOnRoad);
    EXPECT_FALSE(body(id)->isKinematic());

    float farthest = 0.0f;
    bool planned = false;
    const float took = runUntil(20.0f, [&] {
        farthest = std::max(farthest, offLaneBy(id));
        planned = planned || ai->PathData.HasPathGenerated;
        return vehicle(id)->Data->IsOnRoad;
    });
    EXPECT_GT(farthest, 1.5f) << "the hit put the car off its lane";
    ASSERT_GE(took, 2.0f) << "not back on its lane within 20 s";
    EXPECT_TRUE(planned) << "it came back along a plan of its own";
    EXPECT_EQ(vehicle(id)->CalculationMode, 0) << "in full detail all along: not the far put-back";

    // Taken back: kinematic, wheels off, hazards off, and eased onto its lane, which it follows.
    EXPECT_TRUE(body(id)->isKinematic());
    EXPECT_FALSE(ai->CacheIsWheelColliderActive);
    EXPECT_FALSE(ai->IsHazardsActive);
    const float progress = vehicle(id)->Progress;
    run(3.0f);
    EXPECT_TRUE(vehicle(id)->Data->IsOnRoad);
    EXPECT_LT(offLaneBy(id), 0.3f);
    EXPECT_EQ(vehicle(id)->LaneID, c.lane);
    EXPECT_GT(vehicle(id)->Progress, progress + 10.0f) << "driving on along its lane";
    const auto& onLane = manager->activeMapData()->RoadData[0].Lanes[c.lane].ActiveAIVehicles;
    EXPECT_EQ(std::count_if(onLane.begin(), onLane.end(), [&](const auto& e) { return e.VehicleID == id; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnockedCarRejoins,
                         testing::Values(KnockCase{"PushedAcrossTheCentreLine", 0, {-6, 0, 8}, 1.0f},
                                         KnockCase{"PushedOntoTheVerge", 0, {10, 0, 0}, 3.0f},
                                         KnockCase{"SouthboundPushedAside", 1, {-8, 0, 2}, 0.0f},
                                         KnockCase{"SouthboundSpunAcrossTheRoad", 1, {12, 0, 12}, -3.0f}),
                         [](const auto& info) { return info.param.name; });

using TrafficRejoin = RejoinRoadFixture;

// The plan that was still being made when the car came back lands afterwards; it must not end the
// next rejoin before it has begun.
TEST_F(TrafficRejoin, ACarKnockedAgainAfterComingBackDrivesBackAgain) {
    const int id = spawnOnLane(0, 100.0f);
    run(1.0f);
    for (int knock = 0; knock < 2; ++knock) {
        car(id)->DebugBringOffRoad();
        body(id)->setVelocity({-6.0f, 0.0f, 8.0f});
        body(id)->setAngularVelocity({0.0f, 1.0f, 0.0f});
        ASSERT_FALSE(vehicle(id)->Data->IsOnRoad) << "knock " << knock;
        const float took = runUntil(20.0f, [&] { return vehicle(id)->Data->IsOnRoad; });
        EXPECT_GE(took, 2.0f) << "knock " << knock << ": back only after driving there";
        run(3.0f);
        EXPECT_LT(offLaneBy(id), 0.3f) << "knock " << knock;
    }
}

// ---- one planning routine per car ----------------------------------------------------------------

class RejoinPlanning : public TrafficCarFixture {
protected:
    // A flat 300 × 300 m road slab with its top at y = 0, in the navigation mesh; the car's lane
    // point lies 50 m ahead of it, so each plan takes several frames.
    TrafficCar& knockedCar() {
        manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
        GameObject* g = make("Road");
        g->setLayer(roadLayer);
        g->transform()->setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->setSize({300, 1, 300});
        EXPECT_TRUE(physics->bakeNavMesh());
        TrafficCar& car = spawnCar({0, 0.6f, 0});
        car.data->LastTargetPosition = {10, 0.6f, 50};
        run(0.2f);
        car.ai->DebugBringOffRoad();
        for (int i = 0; i < 300 && !car.ai->PathData.HasPathGenerated; ++i)
            step(1, kDt);
        EXPECT_TRUE(car.ai->PathData.HasPathGenerated) << "no first plan";
        return car;
    }
    size_t routines() const { return world->coroutines().runningCount(); }
};

struct SecondHitCase {
    std::string name;
    bool backOnLaneFirst; // the car had come back (its next plan still in the making) when hit again
};

class OneRoutinePerCar : public RejoinPlanning, public testing::WithParamInterface<SecondHitCase> {};

TEST_P(OneRoutinePerCar, ASecondHitRestartsThePlanningInsteadOfAddingALoop) {
    TrafficCar& car = knockedCar();
    // The next plan is already being made: the planning routine and the planner it waits on.
    ASSERT_EQ(routines(), 2u);
    if (GetParam().backOnLaneFirst) {
        car.ai->PathData.HasReachedDestination = true;
        step(1, kDt);
        ASSERT_TRUE(car.data->IsOnRoad);
        ASSERT_EQ(routines(), 2u) << "the plan in the making goes on";
        car.ai->DebugBringOffRoad();
    } else {
        car.ai->OnWeaponAttack(1.0f);
    }
    ASSERT_FALSE(car.data->IsOnRoad);

    size_t most = 0;
    int plans = 0;
    size_t lastPlanSize = car.ai->PathData.GeneratedPath.size();
    car.ai->PathData.HasPathGenerated = false; // so each plan that lands shows
    for (int i = 0; i < 400; ++i) {
        step(1, kDt);
        most = std::max(most, routines());
        if (car.ai->PathData.HasPathGenerated) {
            ++plans;
            lastPlanSize = car.ai->PathData.GeneratedPath.size();
            car.ai->PathData.HasPathGenerated = false;
        }
    }
    EXPECT_LE(most, 2u) << "one planning loop (and its planner) at most";
    EXPECT_EQ(routines(), 2u) << "still planning while off the lane";
    EXPECT_GE(plans, 2) << "plans keep coming";
    EXPECT_GT(lastPlanSize, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneRoutinePerCar,
                         testing::Values(SecondHitCase{"KnockedAgainAfterComingBack", true},
                                         SecondHitCase{"ShotWhileOffTheLane", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RejoinPlanning, TheTwoSecondWaitStartsAgainFromTheLatestHit) {
    TrafficCar& car = knockedCar();
    car.ai->PathData.HasReachedDestination = true;
    step(1, kDt);
    ASSERT_TRUE(car.data->IsOnRoad);
    run(0.5f);
    car.ai->DebugBringOffRoad(); // 0.5 s after coming back
    run(1.0f);
    car.ai->OnWeaponAttack(1.0f); // and shot 1 s later
    // Planning starts 2 s after the shot, not 2 s after the knock.
    car.ai->PathData.HasPathGenerated = false;
    run(1.9f);
    EXPECT_EQ(routines(), 1u) << "only the wait";
    EXPECT_FALSE(car.ai->PathData.HasPathGenerated);
    run(0.2f);
    EXPECT_EQ(routines(), 2u) << "planning";
}

// ---- the fire's sound ----------------------------------------------------------------------------

using BurningCarReset = TrafficCarFixture;

TEST_F(BurningCarReset, ResettingABurningCarSilencesItsFire) {
    TrafficCar& car = spawnCar();
    car.ai->DamageVehicle(100.0f); // health 0: on fire
    ASSERT_NE(car.ai->FireParticles(), nullptr);
    step(1, kDt);
    ASSERT_TRUE(car.burning->isPlaying());
    EXPECT_GT(lastMixLevel()[0], 0.05f);

    car.ai->ResetVehicle();
    step(2, kDt);
    EXPECT_FALSE(car.burning->isPlaying());
    EXPECT_NEAR(lastMixLevel()[0], 0.0f, 1e-4f);

    car.ai->DamageVehicle(100.0f); // a new fire sounds again
    step(1, kDt);
    EXPECT_TRUE(car.burning->isPlaying());
}

} // namespace
} // namespace game::test
