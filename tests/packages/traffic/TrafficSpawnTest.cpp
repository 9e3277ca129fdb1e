// Spawning: settings by name, vehicles built from their templates' VehicleRefData and placed on the
// lanes around the player, never inside the no-pop-in distance.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "tests/packages/traffic/TrafficFixture.h"

namespace traffic::test {
namespace {

class TrafficSpawnTest : public TrafficFixture {};

TEST_F(TrafficSpawnTest, SceneFilesSetEveryManagerSettingByName) {
    GameObject* go = Resources::instantiate("testtrafficmanager");
    ASSERT_NE(go, nullptr);
    auto* m = go->getComponent<TrafficLaneManager>();
    ASSERT_NE(m, nullptr);
    // Both lane files are listed, and the test map 7 has four roads. The road count of 1 checked
    // at the end therefore shows that map 9 was chosen by its number.
    EXPECT_EQ(m->LaneFiles, (std::vector<std::string>{"lanes/testlanes.json", "lanes/othermap.json"}));
    EXPECT_EQ(m->ActiveMap, 9);
    ASSERT_EQ(m->TrafficTemplates.size(), 1u);
    EXPECT_EQ(m->TrafficTemplates[0].name, "testtrafficcar");
    EXPECT_EQ(m->ActionWhenHitSetting, ActionWhenHit::StopBecomePhysical);
    EXPECT_EQ(m->SpawnDistanceMin, 50.0f);
    EXPECT_EQ(m->SpawnDistanceMax, 250.0f);
    EXPECT_EQ(m->RecycleDistance, 300.0f);
    EXPECT_EQ(m->Mode0Distance, 30.0f);
    EXPECT_EQ(m->Mode1Distance, 70.0f);
    EXPECT_EQ(m->Mode2Distance, 150.0f);
    EXPECT_EQ(m->FollowDistance, 11.0f);
    EXPECT_EQ(m->HornCooldown, 2.5f);
    EXPECT_EQ(m->TurnOffChance, 0.5f);
    // The layer settings are bit masks: 513 is 512 + 1, so layers 9 and 0; 256 is layer 8, the
    // fixture's kPlayerLayer; 2048 is layer 11.
    EXPECT_EQ(m->ObstacleLayers, 513);
    EXPECT_EQ(m->PlayerLayers, 256);
    EXPECT_EQ(m->AILayers, 2048);
    EXPECT_EQ(m->SmokeTemplate.name, "testspark");
    EXPECT_EQ(m->FireTemplate.name, "testspark");
    EXPECT_EQ(m->ExplosionTemplate.name, "testspark");
    ASSERT_NE(m->BurntMaterial, nullptr);
    EXPECT_EQ(m->BurntMaterial->name, "testburnt");
    // The scene refers to the audio source on the manager's own object, so the reference must
    // resolve to that very component and not to a copy.
    EXPECT_EQ(m->HitAudioSource.get(), go->getComponent<AudioSource>());
    ASSERT_NE(m->BigHitSound, nullptr);
    ASSERT_NE(m->SmallHitSound, nullptr);
    EXPECT_EQ(m->SparkTemplate.name, "testspark");
    EXPECT_EQ(m->SparkPoolSize, 4);
    // No frame has run since instantiate, so both the instance and the active map have to be ready
    // as soon as the object exists.
    EXPECT_EQ(TrafficLaneManager::instance(), m);
    // The map named in the scene is the one served until another is selected.
    ASSERT_NE(m->activeMapData(), nullptr);
    EXPECT_EQ(m->activeMapData()->RoadCount, 1);
}

TEST_F(TrafficSpawnTest, SpawnOnAGivenLaneBuildsTheVehicleFromItsTemplate) {
    makeGround();
    makePlayer({1.75f, 0.5f, 300});
    makeManager();
    startTraffic(1, 0, 1);
    // startTraffic runs no frame, so everything below checks the state that the spawn call itself
    // leaves behind, before the first update.
    ASSERT_EQ(manager->vehicleCount(), 1);
    TrafficVehicle* v = vehicle(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->RoadID, 0);
    EXPECT_EQ(v->LaneID, 1);
    ASSERT_EQ(lane(0, 1).ActiveAIVehicles.size(), 1u);
    EXPECT_EQ(lane(0, 1).ActiveAIVehicles[0].VehicleID, 0);
    EXPECT_TRUE(lane(0, 0).ActiveAIVehicles.empty());
    EXPECT_LT(offLaneBy(0), 0.05f);
    // makeGround puts a box 1 m high with its centre at y = 0 when top is 0.5, so its surface lies
    // at 0.5.
    EXPECT_NEAR(position(0).y, 0.5f, 0.01f); // on the road surface, not the lane's own height
    const float d = Vector3::distance(position(0), player->position());
    EXPECT_GE(d, manager->SpawnDistanceMin);
    EXPECT_LE(d, manager->SpawnDistanceMax);

    // The record and Setup carry the template's parts.
    FakeTrafficCar* car = controller(0);
    auto* body = v->getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    // Setup must run exactly once and receive the same record that the vehicle owns. The
    // controller and the manager share flags such as IsOnRoad through it, so a copy would let the
    // two drift apart.
    EXPECT_EQ(car->setups, 1);
    EXPECT_EQ(car->setupBody, body);
    EXPECT_EQ(car->setupData, v->Data.get());
    ASSERT_NE(car->setupHazardsOff, nullptr);
    ASSERT_NE(car->setupHazardsOn, nullptr);
    EXPECT_EQ(car->setupHazardsOff->gameObject()->name(), "HazardsOff");
    EXPECT_EQ(car->setupHazardsOn->gameObject()->name(), "HazardsOn");
    const VehicleTrafficData& data = *v->Data;
    EXPECT_EQ(data.VehicleObj.get(), v->gameObject());
    EXPECT_EQ(data.VehicleRigidbody, body);
    EXPECT_EQ(data.CarHandler, car);
    EXPECT_EQ(data.Wheels.size(), 4u);
    ASSERT_NE(data.HornAudio, nullptr);
    EXPECT_EQ(data.HornAudio->gameObject()->name(), "Horn");
    EXPECT_TRUE(data.IsOnRoad);
    // On its lane the car is kinematic: its wheel colliders are switched off from the start.
    EXPECT_EQ(car->wheelCalls, std::vector<bool>{false});
}

// The player stands in the middle of the 1200 m road, so there is room for vehicles on both sides
// within SpawnDistanceMax.
TEST_F(TrafficSpawnTest, SpawnAnywhereSpreadsVehiclesAheadAndBehindOutsideTheNoPopInDistance) {
    makeGround();
    makePlayer({0, 0.5f, 600});
    makeManager();
    startTraffic(16);
    ASSERT_EQ(manager->vehicleCount(), 16);
    int ahead = 0, behind = 0;
    for (int id = 0; id < 16; ++id) {
        const float d = Vector3::distance(position(id), player->position());
        EXPECT_GE(d, manager->SpawnDistanceMin) << "vehicle " << id;
        EXPECT_LE(d, manager->SpawnDistanceMax) << "vehicle " << id;
        (position(id).z > 600 ? ahead : behind)++;
    }
    // An even split would be 8 and 8; asking for 5 on each side leaves room for an uneven one but
    // still fails if the vehicles gather at one end.
    EXPECT_GE(ahead, 5);
    EXPECT_GE(behind, 5);
    int used = 0;
    for (int r = 0; r < manager->activeMapData()->RoadCount; ++r)
        for (int l = 0; l < manager->activeMapData()->RoadData[r].LaneCount; ++l) {
            // The difference below is signed, so it checks two rules at once: a lane's list is
            // sorted by rising progress, and neighbours are at least two follow distances apart.
            // With a FollowDistance of 11, cars at 100 and 122 pass, while 122 followed by 100
            // fails.
            const auto& list = lane(r, l).ActiveAIVehicles;
            used += list.empty() ? 0 : 1;
            for (size_t i = 1; i < list.size(); ++i)
                EXPECT_GE(list[i].VehicleProgress - list[i - 1].VehicleProgress, 2 * manager->FollowDistance);
        }
    EXPECT_GE(used, 2);
    // Side by side counts too: the two directions run 3.5 m apart.
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b)
            EXPECT_GE(Vector3::distance(position(a), position(b)), 2 * manager->FollowDistance)
                << "vehicles " << a << " and " << b;
}

// One spawn request that must be refused. The why text is a part of the message expected in the
// log, and name only labels the failing case.
struct BadSpawn {
    const char* name;
    int road, lane;
    const char* templateName; // empty: no templates at all
    const char* why;
};

TEST_F(TrafficSpawnTest, UnknownRoadLaneOrTemplateSpawnsNothingAndSaysWhy) {
    const BadSpawn cases[] = {
        {"road past the map", 9, TrafficLaneManager::kAny, "testtrafficcar", "has 4 roads"},
        {"lane the road lacks", 1, 1, "testtrafficcar", "does not have"},
        {"no templates", 0, 0, "", "no TrafficTemplates"},
        {"template without parts", 0, 0, "testnoref", "has no VehicleRefData"},
        {"template that does not exist", 0, 0, "nosuchcar", "nosuchcar"},
    };
    makeGround();
    makePlayer({0, 0.5f, 600});
    makeManager();
    // These are startTraffic's first two steps done by hand, because each case has to change the
    // templates before its own spawn call.
    manager->addMonitoredTransform(player);
    manager->setActiveMap(kTestMap);
    for (const BadSpawn& c : cases) {
        SCOPED_TRACE(c.name);
        manager->TrafficTemplates.clear();
        // An empty name leaves the list cleared, which is the "no templates" case.
        if (*c.templateName) manager->TrafficTemplates = {TemplateRef{c.templateName}};
        // A new capture for each case keeps a message from an earlier case from satisfying a later
        // one.
        LogCapture log;
        manager->spawnRandomTrafficVehicle(c.road, c.lane);
        // A frame runs before the count is read, so a vehicle that was only added during an update
        // would also be noticed.
        step();
        EXPECT_TRUE(log.contains(c.why)) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_EQ(manager->vehicleCount(), 0);
    }
    EXPECT_EQ(GameObject::find("NotATrafficCar"), nullptr); // the unusable instance was removed
}

TEST_F(TrafficSpawnTest, SpawnWithoutALaneNetworkLogsAndLeavesTheSceneAlone) {
    // An empty list of lane files leaves the manager with no map at all. The fixture's lane and
    // curve helpers dereference activeMapData, so they cannot be used in this test.
    makeManager({});
    LogCapture log;
    manager->setActiveMap(0);
    manager->spawnRandomTrafficVehicle(TrafficLaneManager::kAny, TrafficLaneManager::kAny);
    // The manager's own updates must also cope with having no map, hence a few frames after the
    // refused spawn.
    step(3);
    EXPECT_TRUE(log.contains("no lane network"));
    EXPECT_EQ(manager->vehicleCount(), 0);
    EXPECT_EQ(manager->activeMapData(), nullptr);
}

} // namespace
} // namespace traffic::test
