// The generated highway (map 3's world and lane file) with 60 cars for a minute of play while the
// player drives down it: traffic keeps flowing through junctions, U-turns and the wrap seam, no car
// is stuck, none drives into another and every car near the player stays on the road surface.

#include <gtest/gtest.h>

#include <map>

#include "tests/packages/traffic/TrafficFixture.h"

namespace traffic::test {
namespace {

class HighwayTrafficTest : public TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        Resources::setSearchPaths({TRAFFIC_TEST_DATA, sourceContent(), TRAFFIC_TEST_GENERATED_CONTENT});
    }
};

TEST_F(HighwayTrafficTest, SixtyCarsFlowForAMinuteWithoutJamsOverlapsOrFallingThrough) {
    ASSERT_NE(Resources::instantiate("world_map1"), nullptr) << "generated content missing";
    makePlayer({0, 0, 0}, true);
    makeManager({"lanes/map1.json"});
    manager->setActiveMap(0);
    ASSERT_NE(manager->activeMapData(), nullptr);
    const LaneBezier& playerLane = *lane(0, 1).Bezier;
    float playerAt = 2600.0f; // 1500 m of driving takes the player across the wrap seam
    player->setPosition(playerLane.pointAt(playerAt) + Vector3{0, 0.5f, 0});
    manager->addMonitoredTransform(player);
    for (int i = 0; i < 60; ++i)
        manager->spawnRandomTrafficVehicle(TrafficLaneManager::kAny, TrafficLaneManager::kAny);
    ASSERT_EQ(manager->vehicleCount(), 60);

    const int roadMask = 1 << Layers::nameToLayer("Road");
    std::map<int, float> stillFor; // s each car has stood on its lane
    std::map<int, int> roadsSeen;
    std::map<int, std::pair<int, float>> lastPlace;
    int wrapped = 0; // highway cars carried across the seam
    float worstStill = 0.0f, worstHeight = 0.0f;
    int tooClose = 0, offRoad = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        playerAt += 25.0f * 0.02f; // the player drives down the highway, a little slower than traffic
        if (playerAt > playerLane.length()) playerAt -= playerLane.length(); // on across the seam
        player->setPosition(playerLane.pointAt(playerAt) + Vector3{0, 0.5f, 0});
        step();
        for (int id = 0; id < 60; ++id) {
            TrafficVehicle* v = vehicle(id);
            ASSERT_NE(v, nullptr);
            ASSERT_GE(v->RoadID, 0) << "vehicle " << id << " parked";
            roadsSeen[v->RoadID]++;
            auto [lastRoad, lastProgress] = lastPlace.count(id) ? lastPlace[id] : std::pair{-1, 0.0f};
            const float len = lane(v->RoadID, v->LaneID).Bezier->length();
            if (v->RoadID == 0 && lastRoad == 0 && lastProgress > len - 30.0f && v->Progress < 30.0f)
                ++wrapped;
            lastPlace[id] = {v->RoadID, v->Progress};
            stillFor[id] = v->Data->Speed < 0.5f ? stillFor[id] + 0.02f : 0.0f;
            worstStill = std::max(worstStill, stillFor[id]);
            if (v->CalculationMode <= 1 && frame % 10 == 0) {
                const Vector3 p = position(id);
                RaycastHit hit;
                if (Physics::Raycast(p + Vector3{0, 5, 0}, Vector3::down(), hit, 12, roadMask)) {
                    worstHeight = std::max(worstHeight, std::fabs(hit.point.y - p.y));
                } else {
                    ++offRoad;
                }
            }
        }
        for (const auto& road : manager->activeMapData()->RoadData)
            for (const auto& l : road.Lanes)
                for (size_t i = 1; i < l.ActiveAIVehicles.size(); ++i)
                    if (l.ActiveAIVehicles[i].VehicleProgress - l.ActiveAIVehicles[i - 1].VehicleProgress <
                        manager->FollowDistance * 0.5f - 0.01f)
                        ++tooClose;
    }
    // A turn across busy lanes may wait a while for its gap (seen up to about 16 s); a jam never clears.
    EXPECT_LT(worstStill, 25.0f);
    EXPECT_EQ(tooClose, 0);
    EXPECT_EQ(offRoad, 0);
    EXPECT_LT(worstHeight, 0.15f);
    // Traffic used side roads and junction connectors too, not just the highway.
    int connectorRoads = 0, sideRoads = 0;
    for (const auto& [road, frames] : roadsSeen) {
        if (manager->activeMapData()->RoadData[road].IntersectionID >= 0)
            ++connectorRoads;
        else if (road > 0)
            ++sideRoads;
    }
    EXPECT_GE(sideRoads, 1);
    EXPECT_GE(wrapped, 1);
    EXPECT_GE(connectorRoads, 1);
}

} // namespace
} // namespace traffic::test
