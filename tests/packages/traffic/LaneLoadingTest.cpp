// Lane files become the manager's network; a missing or damaged one leaves its map without traffic.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Log.h"
#include "tests/packages/traffic/TrafficFixture.h"

namespace traffic::test {
namespace {

class LaneLoadingTest : public TrafficFixture {};

TEST_F(LaneLoadingTest, GoodFileBuildsRoadsLanesCurvesAndJoints) {
    makeManager();
    manager->setActiveMap(kTestMap);
    MapTrafficData* map = manager->activeMapData();
    ASSERT_NE(map, nullptr);
    // The file's three roads, then the connector road of the exit's junction (joint 1).
    ASSERT_EQ(map->RoadCount, 4);
    ASSERT_EQ(map->RoadData.size(), 4u);
    EXPECT_EQ(map->RoadData[0].LaneCount, 2);
    EXPECT_EQ(map->RoadData[1].LaneCount, 1);
    ASSERT_NE(map->RoadData[0].RoadObj.get(), nullptr);
    EXPECT_EQ(map->RoadData[0].RoadObj->name(), "Road Main");

    TrafficLaneData& main = lane(0, 0);
    ASSERT_NE(main.Bezier, nullptr);
    EXPECT_NEAR(main.Bezier->length(), 1200.0f, 0.5f);
    EXPECT_EQ(main.StartLane->position(), (Vector3{1.75f, 0, 0}));
    EXPECT_EQ(main.EndLane->position(), (Vector3{1.75f, 0, 1200}));
    // The spur continues the lane at its end; the exit at z = 600 is a branch, not a continuation.
    ASSERT_EQ(main.JointLaneCount, 1);
    ASSERT_EQ(main.JointLanes.size(), 1u);
    EXPECT_EQ(main.JointLanes[0].RoadID, 1);
    EXPECT_EQ(main.JointLanes[0].LaneID, 0);
    EXPECT_TRUE(lane(0, 1).JointLanes.empty());
    EXPECT_EQ(lane(2, 0).RoadID, 2);
    EXPECT_EQ(map->RoadData[0].IntersectionID, -1);

    // The exit leaves the main lane 10 m short of the exit lane: a connector bridges the gap,
    // from the main lane's point at z = 600 to the exit lane's first point.
    const TrafficRoadData& junction = map->RoadData[3];
    EXPECT_EQ(junction.IntersectionID, 1);
    ASSERT_EQ(junction.LaneCount, 2); // from the main lane, and the left turn across it
    const TrafficLaneData& connector = junction.Lanes[0];
    EXPECT_LT(Vector3::distance(connector.Bezier->pointAt(0), {1.75f, 0, 600}), 0.01f);
    EXPECT_LT(Vector3::distance(connector.Bezier->pointAt(1e6f), {5.25f, 0, 610}), 0.01f);
    ASSERT_EQ(connector.JointLanes.size(), 1u);
    EXPECT_EQ(connector.JointLanes[0].RoadID, 2);
    EXPECT_EQ(connector.JointLanes[0].LaneID, 0);
    // Only the left turn cuts across another lane, so only it waits for the way to be clear.
    EXPECT_FALSE(connector.WaitForClearIntersection);
    EXPECT_TRUE(junction.Lanes[1].WaitForClearIntersection);
}

TEST_F(LaneLoadingTest, CurvePassesThroughItsPointsAndFindsTheNearestPlace) {
    makeManager();
    manager->setActiveMap(kTestMap);
    const LaneBezier& spur = curve(1, 0);
    for (int i = 0; i < static_cast<int>(spur.points().size()); ++i) {
        const Vector3 p = spur.pointAt(spur.distanceAtPoint(i));
        EXPECT_LT(Vector3::distance(p, spur.points()[i]), 0.01f) << "point " << i;
    }
    for (float s : {3.0f, 17.5f, 31.0f, 44.0f}) {
        EXPECT_NEAR(spur.nearestDistance(spur.pointAt(s) + Vector3{0, 0.4f, 0}), s, 0.2f);
        EXPECT_NEAR(spur.tangentAt(s).magnitude(), 1.0f, 1e-4f);
    }
    // Arc length, not chord length: the curved spur is longer than its straight-line span.
    EXPECT_GT(spur.length(), Vector3::distance(spur.points().front(), spur.points().back()));
}

TEST_F(LaneLoadingTest, EachFileServesTheMapOfItsIdAndVehiclesMoveWithTheMap) {
    makeManager({"lanes/testlanes.json", "lanes/othermap.json"});
    startTraffic(3);
    ASSERT_EQ(manager->vehicleCount(), 3);
    manager->setActiveMap(9);
    ASSERT_NE(manager->activeMapData(), nullptr);
    EXPECT_EQ(manager->activeMapData()->RoadCount, 1);
    EXPECT_EQ(lane(0, 0).ActiveAIVehicles.size(), 3u);
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(vehicle(id)->RoadID, 0);
        EXPECT_NEAR(position(id).x, 100.0f, 0.01f);
    }
    manager->setActiveMap(kTestMap);
    EXPECT_EQ(manager->activeMapData()->RoadCount, 4);
}

// A small valid file, damaged one way per case.
const char* kValid = R"({"format": "sideslip-lanes", "version": 1, "map": 7,
  "roads": [{"id": 0, "speedLimit": 30, "lanes": [{"id": 0, "points": [[0, 0, 0], [0, 0, 50], [0, 0, 100]]}]}],
  "joints": [{"id": 0, "links": [{"from": [0, 0, 2], "to": [0, 0, 0]}]}]})";

struct BadFile {
    const char* name;
    std::string text; // empty: no file at all
    const char* why;  // expected in the error line; empty for the valid control case
};

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

TEST_F(LaneLoadingTest, MissingOrMalformedFileLogsWhyAndLeavesTheMapWithoutTraffic) {
    const std::string valid = kValid;
    const std::vector<BadFile> cases = {
        {"valid", valid, ""},
        {"missing", "", "not found"},
        {"not json", "{\"roads\": [", "not valid JSON"},
        {"other format", replaced(valid, "sideslip-lanes", "sideslip-scene"), "not a lane file"},
        {"newer version", replaced(valid, "\"version\": 1", "\"version\": 2"), "version"},
        {"one point", replaced(valid, "[[0, 0, 0], [0, 0, 50], [0, 0, 100]]", "[[0, 0, 0]]"), "at least two"},
        {"bad point", replaced(valid, "[0, 0, 50]", "[0, \"up\", 50]"), "point 1 is not"},
        {"no speed", replaced(valid, "\"speedLimit\": 30", "\"speedLimit\": -5"), "speedLimit"},
        {"link past the lane", replaced(valid, "\"to\": [0, 0, 0]", "\"to\": [0, 0, 9]"), "past the lane's"},
        {"link to no road", replaced(valid, "\"from\": [0, 0, 2]", "\"from\": [4, 0, 2]"), "unknown road 4"},
        {"bad wrap", replaced(valid, "\"joints\"", "\"wrap\": {\"minZ\": 5, \"maxZ\": 1}, \"joints\""),
         "\"wrap\""},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("traffic-lanes-" + std::to_string(::getpid()));
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "lanes");
        if (!c.text.empty()) std::ofstream(dir / "lanes" / "case.json") << c.text;
        Resources::setSearchPaths({dir.string(), TRAFFIC_TEST_DATA, sourceContent()});

        LogCapture log;
        makeManager({"lanes/case.json"});
        manager->setActiveMap(kTestMap);
        manager->spawnRandomTrafficVehicle(TrafficLaneManager::kAny, TrafficLaneManager::kAny);
        step(3);
        if (*c.why == '\0') {
            EXPECT_NE(manager->activeMapData(), nullptr);
            EXPECT_EQ(manager->vehicleCount(), 1);
        } else {
            EXPECT_TRUE(log.contains(c.why)) << (log.lines().empty() ? "" : log.lines().front());
            EXPECT_TRUE(log.contains("has no traffic"));
            EXPECT_EQ(manager->activeMapData(), nullptr);
            EXPECT_EQ(manager->vehicleCount(), 0);
        }
        world->destroyImmediate(manager->gameObject());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace traffic::test
