// Lane following: along the curve on the road surface, on through joints and exits, keeping the
// following distance, held up by the player's car (with the horn) and by the car ahead.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/packages/traffic/TrafficFixture.h"

namespace traffic::test {
namespace {

class LaneDrivingTest : public TrafficFixture {
protected:
    // One car on road 0 lane 0 at `progress`, the player `beside` m across the road from it.
    void oneCarAt(float progress, float beside = 25.0f, float turnOffChance = 0.0f) {
        makePlayer({0, 0.5f, 0});
        makeManager();
        manager->TurnOffChance = turnOffChance;
        startTraffic(1, 0, 0);
        ASSERT_TRUE(manager->placeVehicle(0, 0, 0, progress));
        playerBeside(0, beside);
    }

    // Seconds at which a horn started sounding, over `frames` frames.
    std::vector<float> hornStarts(AudioSource* horn, int frames, std::vector<float>* other = nullptr,
                                  AudioSource* otherHorn = nullptr) {
        std::vector<float> starts;
        bool was = false, otherWas = false;
        for (int i = 0; i < frames; ++i) {
            step();
            const bool now = horn->isPlaying();
            if (now && !was) starts.push_back(i * 0.02f);
            was = now;
            if (otherHorn) {
                const bool o = otherHorn->isPlaying();
                if (o && !otherWas) other->push_back(i * 0.02f);
                otherWas = o;
            }
        }
        return starts;
    }

    std::shared_ptr<AudioClip> shortClip() {
        return AudioClip::create("beep", std::vector<float>(2205, 0.2f), 1, 22050); // 0.1 s
    }
};

TEST_F(LaneDrivingTest, FollowsItsLaneOnTheRoadSurfaceAndCarriesOnThroughTheJoint) {
    makeGround(0.5f);
    oneCarAt(1150.0f);
    TrafficVehicle* v = vehicle(0);
    Transform* wheel = v->Data->Wheels[0].get();
    const Quaternion wheelAtStart = wheel->localRotation();
    float lastZ = position(0).z;
    int frames = 0;
    float cruise = 0.0f;
    while (v->RoadID == 0 && frames < 600) {
        step();
        ++frames;
        ASSERT_NEAR(position(0).y, 0.5f, 0.02f) << "frame " << frames;
        ASSERT_LT(offLaneBy(0), 0.2f) << "frame " << frames;
        ASSERT_GT(position(0).z, lastZ) << "frame " << frames;
        lastZ = position(0).z;
        playerBeside(0, 25.0f);
        if (frames == 10) cruise = v->Data->Speed;
    }
    ASSERT_EQ(v->RoadID, 1) << "never reached the spur";
    EXPECT_EQ(v->LaneID, 0);
    EXPECT_TRUE(lane(0, 0).ActiveAIVehicles.empty());
    ASSERT_EQ(lane(1, 0).ActiveAIVehicles.size(), 1u);
    // About the 30 mph limit on the main road (each driver keeps a pace of their own), slowed to
    // the spur's 20 mph on arrival; 50 m takes about four seconds.
    EXPECT_GT(cruise, 27.0f);
    EXPECT_LT(cruise, 31.5f);
    EXPECT_LT(v->Data->Speed, 21.0f);
    EXPECT_NEAR(frames * 0.02f, 50.0f / 12.0f, 0.6f);

    // On along the curving spur, heading for a lane point ahead of it.
    for (int i = 0; i < 100; ++i) {
        step();
        playerBeside(0, 25.0f);
        ASSERT_LT(offLaneBy(0), 0.2f);
    }
    EXPECT_EQ(v->RoadID, 1);
    const Vector3 toTarget = v->Data->LastTargetPosition - position(0);
    EXPECT_GT(Vector3::dot(toTarget.normalized(), v->transform()->forward()), 0.9f);
    EXPECT_NEAR(std::hypot(toTarget.x, toTarget.z), 10.0f, 0.5f);
    EXPECT_GT(Quaternion::angle(wheel->localRotation(), wheelAtStart), 1.0f); // the wheels turn
}

TEST_F(LaneDrivingTest, TakesTheSlopeOfTheRoadWhereTheLaneIsFlat) {
    makeGround(0.5f, -2.0f);
    oneCarAt(560.0f, 20.0f);
    step(10);
    const Vector3 p = position(0);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast({p.x, 50, p.z}, Vector3::down(), hit, 100, 1 << Layers::nameToLayer("Road")));
    EXPECT_GT(std::fabs(hit.point.y - 0.5f), 0.8f); // the road really is off the lane's height here
    EXPECT_NEAR(p.y, hit.point.y, 0.05f);
    EXPECT_GT(Vector3::dot(vehicle(0)->transform()->up(), hit.normal), 0.9995f);
    EXPECT_FLOAT_EQ(vehicle(0)->Data->RaycastYPoint, vehicle(0)->Data->LastYPoint);
    EXPECT_LT(vehicle(0)->Data->TimeSinceLastValidRaycast, 0.05f);
}

TEST_F(LaneDrivingTest, WithoutARoadUnderItTheCarFollowsTheLaneHeight) {
    oneCarAt(300.0f);
    step(60);
    EXPECT_NEAR(position(0).y, 0.0f, 0.01f);
    EXPECT_GT(vehicle(0)->Data->TimeSinceLastValidRaycast, 1.0f);
    EXPECT_LT(offLaneBy(0), 0.05f);
}

// Drives a car past the exit at z = 600 for five seconds; returns its road and largest step.
struct ExitRun {
    int road = -1;
    float biggestStep = 0.0f;
};

class LaneExitTest : public LaneDrivingTest {
protected:
    ExitRun passTheExit(float turnOffChance) {
        makeGround(0.5f);
        oneCarAt(570.0f, 25.0f, turnOffChance);
        ExitRun run;
        Vector3 last = position(0);
        for (int i = 0; i < 250; ++i) {
            step();
            playerBeside(0, 25.0f);
            run.biggestStep = std::max(run.biggestStep, Vector3::distance(position(0), last));
            last = position(0);
        }
        run.road = vehicle(0)->RoadID;
        return run;
    }
};

TEST_F(LaneExitTest, ACarBoundForTheExitTakesItAlongTheConnector) {
    const ExitRun run = passTheExit(1.0f);
    EXPECT_EQ(run.road, 2);
    EXPECT_LT(run.biggestStep, 0.02f * 14.5f + 0.05f); // no jump across the junction
    EXPECT_LT(offLaneBy(0), 0.1f);
}

TEST_F(LaneExitTest, ACarNotBoundForTheExitStaysOnTheMainRoad) {
    const ExitRun run = passTheExit(0.0f);
    EXPECT_EQ(run.road, 0);
    EXPECT_GT(vehicle(0)->Progress, 620.0f);
}

// The left turn from lane 1 (southbound) at z = 620 into the exit cuts across lane 0 near z = 614.
class CrossingTest : public LaneDrivingTest {
protected:
    void SetUp() override {
        LaneDrivingTest::SetUp();
        makeGround(0.5f);
        makePlayer({40, 0.5f, 610});
        makeManager();
        startTraffic(2, 0, 0);
    }
    float minGap(int frames) {
        float gap = 1e9f;
        for (int i = 0; i < frames; ++i) {
            step();
            gap = std::min(gap, Vector3::distance(position(0), position(1)));
        }
        return gap;
    }
};

TEST_F(CrossingTest, ACarBoundForTheLeftTurnGoesStraightOnWhenTheCrossingIsBusy) {
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "crossing traffic" : "no crossing traffic");
        manager->TurnOffChance = 0.0f;
        ASSERT_TRUE(manager->placeVehicle(0, 0, 0, busy ? 598.0f : 300.0f)); // on lane 0 towards the crossing
        manager->TurnOffChance = 1.0f;
        ASSERT_TRUE(manager->placeVehicle(1, 0, 1, 1200.0f - 622.0f)); // 2 m short of the turn
        step(500); // the tight turn is taken at walking pace
        EXPECT_EQ(vehicle(1)->RoadID, busy ? 0 : 2);
    }
}

TEST_F(CrossingTest, TrafficOnTheCrossedLaneLetsATurningCarGoBy) {
    manager->TurnOffChance = 0.0f;
    ASSERT_TRUE(manager->placeVehicle(0, 0, 0, 585.0f));
    ASSERT_TRUE(manager->placeVehicle(1, 3, 1, 0.5f)); // already turning
    const float gap = minGap(60);
    float slowest = 1e9f;
    for (int i = 0; i < 500; ++i) {
        step();
        slowest = std::min(slowest, vehicle(0)->Data->Speed);
    }
    EXPECT_GT(gap, 3.0f) << "drove through the turning car";
    EXPECT_LT(slowest, 15.0f);               // it gave way
    EXPECT_GT(vehicle(0)->Progress, 630.0f); // and went on once the turn was done
    EXPECT_EQ(vehicle(1)->RoadID, 2);
}

TEST_F(LaneDrivingTest, ACarAtADeadEndWaitsInSightAndRejoinsTrafficOutOfSight) {
    makeGround(0.5f);
    makePlayer({0, 0.5f, 0});
    makeManager();
    startTraffic(1, 0, 0);
    const float end = curve(1, 0).length();
    ASSERT_TRUE(manager->placeVehicle(0, 1, 0, end - 5.0f)); // just short of the spur's dead end
    player->setPosition(position(0) + Vector3{0, 0, -30});   // within the no-pop-in distance
    step(150);
    EXPECT_EQ(vehicle(0)->RoadID, 1);
    EXPECT_NEAR(vehicle(0)->Progress, end, 1.0f);
    EXPECT_LT(vehicle(0)->Data->Speed, 0.1f);

    player->setPosition(position(0) + Vector3{0, 0, -200});
    step(60);
    EXPECT_EQ(vehicle(0)->RoadID, 0);
    EXPECT_GT(vehicle(0)->Data->Speed, 20.0f);
}

TEST_F(LaneDrivingTest, PlayerAheadStopsTheCarWhichHonksOncePerCooldownAndTheNextKeepsItsDistance) {
    makeGround(0.5f);
    makePlayer({1.75f, 0.5f, 420}, true);
    makeManager();
    manager->HornCooldown = 2.0f;
    startTraffic(2, 0, 0);
    ASSERT_TRUE(manager->placeVehicle(0, 0, 0, 360));
    ASSERT_TRUE(manager->placeVehicle(1, 0, 0, 330));
    AudioSource* frontHorn = vehicle(0)->Data->HornAudio;
    AudioSource* backHorn = vehicle(1)->Data->HornAudio;
    frontHorn->clip = backHorn->clip = shortClip();

    std::vector<float> backStarts;
    const std::vector<float> starts = hornStarts(frontHorn, 500, &backStarts, backHorn);
    TrafficVehicle* front = vehicle(0);
    TrafficVehicle* back = vehicle(1);
    EXPECT_LT(front->Data->Speed, 0.1f);
    EXPECT_EQ(front->LastBlockageReason, BlockageReason::Player);
    const float toPlayer = (420.0f - 2.2f) - position(0).z; // to the player's rear bumper
    EXPECT_GT(toPlayer, 2.0f);
    EXPECT_LT(toPlayer, manager->FollowDistance);
    EXPECT_LT(back->Data->Speed, 0.1f);
    EXPECT_EQ(back->LastBlockageReason, BlockageReason::AI);
    EXPECT_NEAR(front->Progress - back->Progress, manager->FollowDistance, 1.0f);

    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], manager->HornCooldown, 0.05f);
    EXPECT_TRUE(backStarts.empty()); // a car held up by another car does not honk

    // The player drives off: both pull away.
    world->destroy(player->gameObject());
    step(300);
    EXPECT_EQ(front->LastBlockageReason, BlockageReason::None);
    EXPECT_GT(front->Data->Speed, 20.0f);
    EXPECT_GT(back->Data->Speed, 20.0f);
}

TEST_F(LaneDrivingTest, AFasterCarClosesUpToTheFollowingDistanceAndStaysThere) {
    makeGround(0.5f);
    makePlayer({30, 0.5f, 400});
    makeManager();
    startTraffic(2, 0, 0);
    ASSERT_TRUE(manager->placeVehicle(0, 0, 0, 300));
    ASSERT_TRUE(manager->placeVehicle(1, 0, 0, 270));
    vehicle(0)->speedFactor = 0.7f;
    vehicle(1)->speedFactor = 1.0f;
    float closest = 1e9f;
    for (int i = 0; i < 1000; ++i) {
        step();
        closest = std::min(closest, vehicle(0)->Progress - vehicle(1)->Progress);
        playerBeside(0, 30.0f);
    }
    const float gap = vehicle(0)->Progress - vehicle(1)->Progress;
    EXPECT_NEAR(gap, manager->FollowDistance, 0.75f);
    EXPECT_GT(closest, manager->FollowDistance * 0.5f);
    EXPECT_NEAR(vehicle(1)->Data->Speed, vehicle(0)->Data->Speed, 0.2f);
    EXPECT_EQ(vehicle(1)->LastBlockageReason, BlockageReason::AI);
}

} // namespace
} // namespace traffic::test
