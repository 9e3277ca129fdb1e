// The lane manager's shared records start in the state the manager and controllers rely on.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "packages/traffic/AIVehicleLaneData.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/SparkData.h"
#include "packages/traffic/VehicleTrafficData.h"
#include "tests/support/EngineFixture.h"

namespace {

using traffic::BlockageReason;

class TrafficRecordsTest : public engine::test::EngineFixture {};

// A knocked car is marked by clearing IsOnRoad, so a new record has to start with it set, or a
// freshly spawned car would count as off its lane. The last three constructor arguments are null
// here, which shows that the record can be built from the object and its wheels alone.
TEST_F(TrafficRecordsTest, NewVehicleRecordIsOnItsLaneAndKeepsItsParts) {
    auto* car = make("Car");
    auto* wheel = make("Wheel");
    traffic::VehicleTrafficData data(car, {engine::Ref<engine::Transform>(wheel->transform())}, nullptr,
                                     nullptr, nullptr);
    EXPECT_TRUE(data.IsOnRoad);
    EXPECT_FALSE(data.IsChangingLane);
    EXPECT_FALSE(data.IsAllowedOffRoadMovement);
    EXPECT_EQ(data.VehicleObj.get(), car);
    ASSERT_EQ(data.Wheels.size(), 1u);
    EXPECT_EQ(data.Wheels[0].get(), wheel->transform());
    EXPECT_EQ(data.Speed, 0.0f);
}

TEST_F(TrafficRecordsTest, NewRoadBelongsToNoIntersectionAndNewMapIsEmpty) {
    traffic::TrafficRoadData road;
    EXPECT_EQ(road.IntersectionID, -1);
    EXPECT_FALSE(road.RoadClosed);
    EXPECT_TRUE(road.Lanes.empty());
    traffic::MapTrafficData map;
    EXPECT_EQ(map.RoadCount, 0);
    EXPECT_TRUE(map.RoadData.empty());
}

TEST_F(TrafficRecordsTest, NewLaneVehicleHasNoBlockageAndKeepsItsConstructorValues) {
    // The arguments are, in order, the vehicle id, its progress along the lane, its speed and its
    // calculation mode. The four differ, so a swapped pair would show up below.
    traffic::AIVehicleLaneData v(7, 12.5f, 30.0f, 2);
    EXPECT_EQ(v.LastBlockageReason, BlockageReason::None);
    // None is 3 and not 0, so a reason that was merely zeroed would not read as "no blockage".
    EXPECT_EQ(static_cast<int>(BlockageReason::None), 3);
    EXPECT_EQ(v.VehicleID, 7);
    EXPECT_FLOAT_EQ(v.VehicleProgress, 12.5f);
    EXPECT_FLOAT_EQ(v.VehicleSpeed, 30.0f);
    EXPECT_EQ(v.CalculationMode, 2);
    EXPECT_EQ(v.TimeUntilHornCanBeUsedAgain, 0.0f);
}

TEST_F(TrafficRecordsTest, PooledSparkStaysDarkUntilPlayed) {
    auto* spark = make("Spark");
    auto* ps = spark->addComponent<engine::ParticleSystem>();
    auto* child = make("SparkChild");
    child->transform()->setParent(spark->transform());
    auto* childPs = child->addComponent<engine::ParticleSystem>();
    traffic::SparkData data(spark);
    // Nothing has called PlayAt yet. The child system is checked as well as the root, because a
    // spark that silenced only its root would still show its child's particles.
    step(30);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(childPs->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);

    data.PlayAt({1, 2, 3});
    step(5);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(spark->transform()->position(), (engine::Vector3{1, 2, 3}));
}

TEST_F(TrafficRecordsTest, SparkWithoutParticleSystemLogsAndIgnoresPlay) {
    // The capture starts before the SparkData is built, so the message is caught whether it comes
    // from the constructor or from PlayAt.
    engine::LogCapture log;
    traffic::SparkData data(make("NotASpark"));
    data.PlayAt({0, 0, 0}); // must not crash
    EXPECT_TRUE(log.contains("has no particle system"));
}

} // namespace
