// A traffic car in real physics: knocked off its lane it falls onto its wheels and rests; in the
// rejoin mode it drives itself over the navigation mesh toward the points of its plan.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/traffic/TrafficCarFixture.h"

namespace game::test {
namespace {

// Each test lays the slab, spawns a car and lets the manager hold it on its lane for a moment,
// then calls DebugBringOffRoad to hand it to physics without needing a crash. From there one test
// checks the settled pose, one follows a path written straight into PathData, and one waits for
// the controller to make its own path. The road must be baked before any car is expected to plan.
class TrafficCarPhysics : public TrafficCarFixture {
protected:
    // A flat 300 × 300 m road slab with its top at y = 0, baked into the navigation mesh.
    void road(bool bake) {
        GameObject* g = make("Road");
        g->setLayer(roadLayer);
        // The box is 1 m high, so a centre at -0.5 puts its top at -0.5 + 0.5 = 0, the ground
        // height the tests measure against.
        g->transform()->setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->setSize({300, 1, 300});
        if (bake) {
            // A fatal assertion returns from the function it stands in, which is why this helper
            // has to return void.
            ASSERT_TRUE(physics->bakeNavMesh());
        }
    }
    static float flatDistance(Vector3 a, Vector3 b) {
        return Vector3::distance({a.x, 0, a.z}, {b.x, 0, b.z});
    }
};

TEST_F(TrafficCarPhysics, AStoppedCarFallsOntoItsWheelsAndRests) {
    manager->ActionWhenHitSetting = ActionWhenHit::StopBecomePhysical;
    road(false);
    TrafficCar& car = spawnCar({0, 1.5f, 0});
    run(0.5f);
    // Half a second of free fall would drop the car by about 1.2 m, so this tight tolerance shows
    // that gravity is not acting on it yet.
    EXPECT_NEAR(car.go->transform()->position().y, 1.5f, 1e-4f) << "on its lane the manager holds it";
    for (auto* w : car.wheels)
        EXPECT_FALSE(w->isGrounded());

    car.ai->DebugBringOffRoad();
    run(3.0f);
    EXPECT_LT(car.rb->velocity().magnitude(), 0.05f);
    EXPECT_NEAR(car.go->transform()->position().y, 0.6f, 0.08f) << "standing on its springs";
    EXPECT_GT(car.go->transform()->up().y, 0.99f);
    for (auto* w : car.wheels) {
        EXPECT_TRUE(w->enabled());
        EXPECT_TRUE(w->isGrounded());
    }
    EXPECT_LT(flatDistance(car.go->transform()->position(), {0, 0, 0}), 0.1f) << "a wreck does not drive";
}

TEST_F(TrafficCarPhysics, RejoiningCarDrivesToEachPointOfItsPlan) {
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    road(true);
    TrafficCar& car = spawnCar({0, 0.6f, 0});
    car.ai->Config.ForceAmount = 1500.0f; // within the tyres' grip for this small test car
    // Its lane point lies off the mesh, so no new plan replaces the one given here.
    car.data->LastTargetPosition = {0, 0, 1000};
    run(0.2f);
    car.ai->DebugBringOffRoad();
    const Vector3 a{30, 0, 60};
    // The leg to a runs about 27 degrees to one side of the z axis and the leg from a to b 45
    // degrees to the other, so the car must turn through some 72 degrees.
    const Vector3 b{-20, 0, 110};
    car.ai->PathData.GeneratedPath = {a, b};
    car.ai->PathData.HasPathGenerated = true;

    const float startToA = flatDistance(car.go->transform()->position(), a);
    run(3.0f);
    EXPECT_LT(flatDistance(car.go->transform()->position(), a), startToA - 10.0f)
        << "heads for the first point";
    EXPECT_GT(car.ai->Inputs.Speed, 5.0f);

    int frames = 0;
    // CurPathId is the index of the point being driven to. The frame cap turns a stuck car into a
    // failed assertion below instead of an endless loop.
    while (car.ai->PathData.CurPathId == 0 && frames < 1000) {
        step(1, kDt);
        ++frames;
    }
    ASSERT_EQ(car.ai->PathData.CurPathId, 1) << "reached the first point's corner";
    // One metre of slack over the default DistanceToReachWaypoint of 15.
    EXPECT_LT(flatDistance(car.go->transform()->position(), a), 16.0f);

    float closestToB = 1e9f;
    // The nearest approach is kept because the car may roll past the point, and the loop ends once
    // it has come within 8 m.
    for (int i = 0; i < 1000 && closestToB > 8.0f; ++i) {
        step(1, kDt);
        closestToB = std::min(closestToB, flatDistance(car.go->transform()->position(), b));
    }
    EXPECT_LT(closestToB, 8.0f) << "drives on to the last point";
    EXPECT_EQ(car.ai->PathData.CurPathId, 1) << "the last point is never left";
    EXPECT_FALSE(car.data->IsOnRoad);
    EXPECT_GT(car.go->transform()->up().y, 0.9f) << "upright all the way";
}

TEST_F(TrafficCarPhysics, AKnockedCarPlansItsWayBackTwoSecondsAfterTheHit) {
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    road(true);
    TrafficCar& car = spawnCar({0, 0.6f, 0});
    const Vector3 lanePoint{10, 0.6f, 50};
    car.data->LastTargetPosition = lanePoint;
    run(0.2f);
    car.ai->DebugBringOffRoad();
    // Stops just short of the two seconds, so a plan made too early fails here and the loop below
    // waits for the real one.
    run(1.9f);
    EXPECT_FALSE(car.ai->PathData.HasPathGenerated);

    int frames = 0;
    while (!car.ai->PathData.HasPathGenerated && frames < 300) {
        step(1, kDt);
        ++frames;
    }
    ASSERT_TRUE(car.ai->PathData.HasPathGenerated);
    ASSERT_FALSE(car.ai->PathData.GeneratedPath.empty());
    const Vector3 last = car.ai->PathData.GeneratedPath.back();
    EXPECT_LT(flatDistance(last, lanePoint), 0.1f) << "the plan ends on the ground under the lane point";
    EXPECT_NEAR(last.y, 0.0f, 0.05f);
    EXPECT_EQ(car.ai->PathData.CurPathId, 0);
    EXPECT_FALSE(car.ai->PathData.HasReachedDestination);

    const float before = flatDistance(car.go->transform()->position(), lanePoint);
    run(4.0f);
    EXPECT_LT(flatDistance(car.go->transform()->position(), lanePoint), before - 10.0f) << "and drives it";
}

} // namespace
} // namespace game::test
