// A new traffic car starts with the set-up its driving logic is tuned for.

#include <gtest/gtest.h>

#include "game/traffic/lanes/AICarInputs.h"
#include "game/traffic/lanes/AICarVehicleConfig.h"
#include "game/traffic/lanes/AICarVehicleData.h"

namespace {

// Default-constructs the plain records behind a traffic car and checks their starting values, with
// no world or physics running.
TEST(TrafficCarRecordsTest, PathStateStartsWithNoPathAndA15MetreReach) {
    game::AICarVehicleData d;
    EXPECT_FALSE(d.Path.has_value());
    EXPECT_TRUE(d.GeneratedPath.empty());
    EXPECT_EQ(d.CurPathId, 0);
    EXPECT_EQ(d.CornerId, 0);
    EXPECT_FALSE(d.HasReachedDestination);
    EXPECT_FALSE(d.HasPathGenerated);
    // The 16 m bound in the physics test is this reach plus a metre, so the two must change
    // together.
    EXPECT_FLOAT_EQ(d.DistanceToReachWaypoint, 15.0f);
}

TEST(TrafficCarRecordsTest, ConfigStartsWithTheTunedDrivingValues) {
    game::AICarVehicleConfig c;
    EXPECT_FLOAT_EQ(c.RigidbodyDrag, 0.05f);
    EXPECT_FLOAT_EQ(c.MaxSteer, 20.0f);
    EXPECT_FLOAT_EQ(c.MaxSpeed, 80.0f);
    EXPECT_FLOAT_EQ(c.SpeedPercentLimitSteer, 0.7f);
    // The template test leaves this field out of its JSON and expects the same 0.9 after loading.
    EXPECT_FLOAT_EQ(c.MaxSteerLimit, 0.9f);
    EXPECT_FLOAT_EQ(c.Slip, 1.0f);
    EXPECT_FLOAT_EQ(c.Drag, 1.0f);
    EXPECT_FLOAT_EQ(c.ForceAmount, 5500.0f);
    // Zero is compared exactly, while the values above get the few-ulp tolerance of
    // EXPECT_FLOAT_EQ.
    EXPECT_EQ(c.ForwardStiffness, 0.0f);
    EXPECT_TRUE(c.FrontWheels.empty());
    EXPECT_TRUE(c.WheelTransforms.empty());
}

TEST(TrafficCarRecordsTest, InputsStartParkedWithNoReverse) {
    game::AICarInputs in;
    EXPECT_EQ(in.InputAcceleration, 0.0f);
    EXPECT_EQ(in.WantedRPM, 0.0f);
    EXPECT_FALSE(in.WantToReverse);
    EXPECT_EQ(in.WantToReverseTimer, 0.0f);
    EXPECT_FALSE(in.IsHandbrakeActive);
}

} // namespace
