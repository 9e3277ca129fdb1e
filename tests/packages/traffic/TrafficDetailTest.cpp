// Level of detail by distance, taking knocked cars back, recycling far cars near the player, the
// controllers' calls and the pooled sparks.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/render/ParticleSystem.h"
#include "tests/packages/traffic/TrafficFixture.h"

namespace traffic::test {
namespace {

class TrafficDetailTest : public TrafficFixture {
protected:
    void oneCarAt(float progress, float beside) {
        makeGround(0.5f);
        makePlayer({0, 0.5f, 0});
        makeManager();
        startTraffic(1, 0, 0);
        ASSERT_TRUE(manager->placeVehicle(0, 0, 0, progress));
        playerBeside(0, beside);
        step();
    }
    // Knocks the car off its lane the way its controller does, and pushes it `aside` m across.
    void knockOff(float aside) {
        TrafficVehicle* v = vehicle(0);
        auto* body = v->getComponent<Rigidbody>();
        v->Data->IsOnRoad = false;
        body->setIsKinematic(false);
        body->setPosition(position(0) + Vector3{aside, 0.3f, 0});
    }
};

struct ModeStep {
    float beside; // m from the car to the player
    int mode;
};

TEST_F(TrafficDetailTest, ModeFollowsDistanceAndEachChangeTellsTheController) {
    // Defaults: mode 0 within 40 m, 1 within 90 m, 2 within 180 m; 5 m of grace going farther.
    const ModeStep steps[] = {{20, 0},  {60, 1},  {62, 1},  {93, 1}, {97, 2},
                              {130, 2}, {300, 3}, {170, 2}, {20, 0}};
    oneCarAt(300.0f, 20.0f);
    FakeTrafficCar* car = controller(0);
    int lastMode = vehicle(0)->CalculationMode;
    ASSERT_EQ(lastMode, 0);
    for (const ModeStep& s : steps) {
        SCOPED_TRACE(s.beside);
        const size_t calls = car->wheelCalls.size();
        const int updates = car->updates, fixed = car->fixedUpdates;
        playerBeside(0, s.beside);
        step(3);
        EXPECT_EQ(vehicle(0)->CalculationMode, s.mode);
        EXPECT_EQ(lane(0, 0).ActiveAIVehicles[0].CalculationMode, s.mode);
        EXPECT_EQ(car->wheelCalls.size(), calls + (s.mode != lastMode ? 1 : 0));
        if (car->wheelCalls.size() > calls) {
            EXPECT_FALSE(car->wheelCalls.back()); // on its lane
        }
        // Far cars get no frame update from their controller; every car gets its physics step.
        EXPECT_EQ(car->updates - updates, s.mode == 3 ? 0 : 3);
        EXPECT_EQ(car->fixedUpdates - fixed, 3);
        lastMode = s.mode;
    }
}

TEST_F(TrafficDetailTest, KnockedCarIsLeftToItselfThenPutBackWholeOnceFarAway) {
    oneCarAt(300.0f, 20.0f);
    FakeTrafficCar* car = controller(0);
    knockOff(4.0f);
    const float z = position(0).z;
    step(50);
    EXPECT_LT(std::fabs(position(0).z - z), 0.5f); // the manager no longer carries it along
    EXPECT_GT(offLaneBy(0), 3.5f);
    EXPECT_FALSE(vehicle(0)->Data->IsOnRoad);
    EXPECT_EQ(car->resets, 0);
    EXPECT_EQ(lane(0, 0).TotalInactiveAIVehicles, 1);
    EXPECT_EQ(lane(0, 0).TotalActiveAIVehicles, 0);

    // Off its lane the wheel colliders stay on through mode changes.
    playerBeside(0, 60.0f);
    step(2);
    ASSERT_FALSE(car->wheelCalls.empty());
    EXPECT_TRUE(car->wheelCalls.back());

    playerBeside(0, 300.0f);
    step(2);
    TrafficVehicle* v = vehicle(0);
    EXPECT_EQ(v->CalculationMode, 3);
    EXPECT_TRUE(v->Data->IsOnRoad);
    EXPECT_TRUE(v->getComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(car->resets, 1);
    EXPECT_LT(offLaneBy(0), 0.05f);
    EXPECT_NEAR(v->Progress, z, 1.0f); // the nearest point of its own lane
    EXPECT_FALSE(car->wheelCalls.back());
    EXPECT_EQ(lane(0, 0).TotalActiveAIVehicles, 1);
}

TEST_F(TrafficDetailTest, CarKnockedWhileAlreadyFarAwayGoesBackAtOnce) {
    // Nothing drives a far car (no frame update), so waiting for its mode to change would leave it
    // rolling off for good.
    oneCarAt(300.0f, 300.0f);
    FakeTrafficCar* car = controller(0);
    ASSERT_EQ(vehicle(0)->CalculationMode, 3);
    const float z = position(0).z;
    knockOff(4.0f);
    step(2);
    TrafficVehicle* v = vehicle(0);
    EXPECT_TRUE(v->Data->IsOnRoad);
    EXPECT_TRUE(v->getComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(car->resets, 1);
    EXPECT_LT(offLaneBy(0), 0.05f);
    EXPECT_NEAR(v->Progress, z, 1.0f);
}

TEST_F(TrafficDetailTest, CarBroughtBackByItsControllerIsEasedOntoItsLane) {
    oneCarAt(300.0f, 20.0f);
    knockOff(2.0f);
    step(20);
    vehicle(0)->Data->IsOnRoad = true; // its controller's drive back is over
    vehicle(0)->getComponent<Rigidbody>()->setIsKinematic(true);
    Vector3 last = position(0);
    float biggestStep = 0.0f;
    for (int i = 0; i < 100; ++i) {
        step();
        playerBeside(0, 20.0f);
        biggestStep = std::max(biggestStep, Vector3::distance(position(0), last));
        last = position(0);
    }
    EXPECT_LT(biggestStep, 0.5f); // no snap back onto the lane
    EXPECT_LT(offLaneBy(0), 0.05f);
    EXPECT_EQ(controller(0)->resets, 0);
    EXPECT_GT(vehicle(0)->Data->Speed, 5.0f);
}

TEST_F(TrafficDetailTest, FarCarsAreMovedNearThePlayerOutOfSightAndThePoolStaysTheSame) {
    makeGround(0.5f);
    makePlayer({0, 0.5f, 200});
    makeManager();
    startTraffic(10);
    step();
    std::map<int, GameObject*> objects;
    for (int id = 0; id < manager->vehicleCount(); ++id)
        objects[id] = vehicle(id)->gameObject();
    ASSERT_EQ(objects.size(), 10u);

    player->setPosition({0, 0.5f, 900});
    std::map<int, Vector3> last;
    for (int id = 0; id < 10; ++id)
        last[id] = position(id);
    int moved = 0;
    for (int i = 0; i < 100; ++i) {
        step();
        for (int id = 0; id < 10; ++id) {
            const Vector3 p = position(id);
            if (Vector3::distance(p, last[id]) > 30.0f) {
                ++moved;
                // Placed at least that far; it may since have driven one frame towards the player.
                EXPECT_GE(Vector3::distance(p, player->position()), manager->SpawnDistanceMin - 0.5f)
                    << "vehicle " << id << " popped in";
            }
            last[id] = p;
        }
    }
    EXPECT_GE(moved, 5);
    ASSERT_EQ(manager->vehicleCount(), 10);
    size_t onLanes = 0;
    for (const auto& road : manager->activeMapData()->RoadData)
        for (const auto& l : road.Lanes)
            onLanes += l.ActiveAIVehicles.size();
    EXPECT_EQ(onLanes, 10u);
    for (int id = 0; id < 10; ++id) {
        EXPECT_EQ(vehicle(id)->gameObject(), objects[id]); // the same cars, not new ones
        EXPECT_LE(Vector3::distance(position(id), player->position()), manager->RecycleDistance);
    }
}

TEST_F(TrafficDetailTest, DestroyedCarLeavesItsLaneAndTheRestDriveOn) {
    makeGround(0.5f);
    makePlayer({0, 0.5f, 600});
    makeManager();
    startTraffic(2, 0, 0);
    world->destroy(vehicle(0)->gameObject());
    step(5);
    EXPECT_EQ(vehicle(0), nullptr);
    ASSERT_EQ(lane(0, 0).ActiveAIVehicles.size(), 1u);
    EXPECT_EQ(lane(0, 0).ActiveAIVehicles[0].VehicleID, 1);
    const float z = position(1).z;
    step(10);
    EXPECT_GT(position(1).z, z);
}

TEST_F(TrafficDetailTest, PlaySparkAtPlaysPooledSparksInTurn) {
    makeManager();
    manager->SparkTemplate = TemplateRef{"testspark"};
    manager->SparkPoolSize = 2;
    step(2);
    std::vector<ParticleSystem*> sparks;
    for (Transform* c : manager->transform()->children())
        if (auto* ps = c->gameObject()->getComponent<ParticleSystem>()) sparks.push_back(ps);
    ASSERT_EQ(sparks.size(), 2u);
    for (auto* ps : sparks)
        EXPECT_FALSE(ps->isPlaying());

    manager->PlaySparkAt({1, 2, 3});
    step();
    auto playingAt = [&](Vector3 p) {
        return std::count_if(sparks.begin(), sparks.end(), [&](ParticleSystem* ps) {
            return ps->isPlaying() && ps->transform()->position() == p;
        });
    };
    EXPECT_EQ(playingAt({1, 2, 3}), 1);
    manager->PlaySparkAt({4, 5, 6});
    manager->PlaySparkAt({7, 8, 9}); // the pool of two wraps round to the first spark
    step();
    EXPECT_EQ(playingAt({4, 5, 6}), 1);
    EXPECT_EQ(playingAt({7, 8, 9}), 1);
    EXPECT_EQ(playingAt({1, 2, 3}), 0);
}

TEST_F(TrafficDetailTest, PlaySparkAtWithoutASparkTemplateDoesNothing) {
    makeManager();
    step();
    manager->PlaySparkAt({1, 2, 3});                            // must not crash
    EXPECT_TRUE(manager->transform()->children().size() >= 1u); // only the lane nodes
    for (Transform* c : manager->transform()->children())
        EXPECT_EQ(c->gameObject()->getComponent<ParticleSystem>(), nullptr);
}

} // namespace
} // namespace traffic::test
