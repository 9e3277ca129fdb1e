/*
 * Builds a complete small traffic world for each test and gives the test helpers to spawn cars,
 * advance time and measure positions. Set-up writes a lane file and a car template into a
 * temporary directory, points the resource loader at it, lays three slabs and bakes them, then
 * configures a manager and activates the map. Tests put a car on a lane, step the world and
 * compare the car with its lane curve. The lane file, the slabs and the manager settings share the
 * constants at the top of the class, so a change to one of these reaches all three.
 */
#pragma once
// A small straight road run by a real lane manager with the game's traffic car controller: a 12 m
// wide, 400 m long road on the "Road" layer (baked into the navigation mesh) with verges 12 cm lower,
// one lane each way, and a car template with four wheel colliders tuned like the map's sedan. A
// watcher stands beside the road so every car stays in full detail (calculation mode 0) and is never
// recycled: a knocked car can only come back by its own rejoin.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderModule.h"
#include "game/traffic/lanes/AICarHandler.h"
#include "game/traffic/lanes/LaneTrafficModule.h"
#include "packages/traffic/LaneBezier.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficModule.h"
#include "packages/traffic/TrafficVehicle.h"
#include "tests/support/EngineFixture.h"

namespace game::test {

class RejoinRoadFixture : public engine::test::EngineFixture {
protected:
    // Step length of both run helpers, so one second of game time is 50 steps.
    static constexpr float kDt = 0.02f;
    static constexpr float kRoadHalfWidth = 6.0f; // m
    static constexpr float kRoadLength = 400.0f;  // m, along +z from 0
    static constexpr float kLaneX = 3.0f;         // lane 0 runs north at +3, lane 1 south at -3
    static constexpr float kVergeDrop = 0.12f;    // m, the verges lie this much lower, as on the highway
    // Goes into the lane file and into setActiveMap; both need the same number for the manager to
    // find the lanes.
    static constexpr int kMap = 0;

    // The order matters: layers are loaded before slabs and masks look them up by name, files are
    // written before the manager refers to them, and the slabs exist before the bake.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::registerRenderTypes();
        engine::registerPhysicsTypes();
        engine::registerAudioTypes();
        traffic::registerTrafficTypes();
        registerLaneTrafficTypes();
        ASSERT_TRUE(engine::Layers::load(std::string(TRAFFIC_TEST_SOURCE_CONTENT) + "/project.json"));

        // mkdtemp overwrites the six X characters in place, which is why the path sits in a
        // writable std::string. Each test gets its own directory, so tests running at the same
        // time don't share files.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sideslip-rejoinroad-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        content = pattern;
        std::filesystem::create_directories(content / "templates");
        std::filesystem::create_directories(content / "lanes");
        writeLanes();
        writeCarTemplate();
        // Every test uses the same resource names in a different directory, so entries cached
        // under those names must not carry over.
        engine::Resources::clearCache();
        engine::Resources::setSearchPaths({content.string()});

        physics = &engine::createPhysicsSubsystem(*world);
        // The mesh is baked by hand below, once all the slabs are there.
        physics->bakeNavMeshOnSceneLoad = false;
        physics->navCacheDir = content / "navcache";
        engine::registerAudioModule(*world, true);

        // The verges start exactly where the road ends, covering x from -36 to -6 and from 6 to
        // 36, so there is ground right beside both road edges.
        slab("Road", -kRoadHalfWidth, kRoadHalfWidth, 0.0f);
        slab("Terrain", -kRoadHalfWidth - 30.0f, -kRoadHalfWidth, -kVergeDrop);
        slab("Terrain", kRoadHalfWidth, kRoadHalfWidth + 30.0f, -kVergeDrop);
        ASSERT_TRUE(physics->bakeNavMesh());

        // Stands at x = 26, z = 200. The farthest lane point, an end of the lane at x = -3, is
        // about 202 m away (29 m across, 200 m along), well inside the 1000 m of Mode0Distance.
        watcher = make("Watcher");
        watcher->transform()->setPosition({kRoadHalfWidth + 20.0f, 1.0f, kRoadLength * 0.5f});

        engine::GameObject* go = make("TrafficLaneManager");
        manager = go->addComponent<traffic::TrafficLaneManager>();
        // Relative to the search path set above; must match the file name used in writeLanes, as
        // the template name must match writeCarTemplate.
        manager->LaneFiles = {"lanes/rejoinroad.json"};
        manager->TrafficTemplates = {engine::TemplateRef{"rejoincar"}};
        manager->ActionWhenHitSetting = traffic::ActionWhenHit::SmartAIDynamicallyRejoin;
        manager->ObstacleLayers = engine::Layers::getMask({"Barrier", "Props", "Buildings"});
        manager->PlayerLayers = engine::Layers::getMask({"Player"});
        manager->AILayers = engine::Layers::getMask({"Traffic"});
        // Everything within sight of the watcher: full detail, never recycled.
        manager->Mode0Distance = 1000.0f;
        manager->Mode1Distance = 1100.0f;
        manager->Mode2Distance = 1200.0f;
        manager->RecycleDistance = 2000.0f;
        manager->SpawnDistanceMin = 0.0f;
        manager->addMonitoredTransform(watcher->transform());
        // Comes last, so the lane files, templates, distances and watcher are already in place
        // when the map becomes active.
        manager->setActiveMap(kMap);
        ASSERT_NE(manager->activeMapData(), nullptr);
    }

    // The mesh is deactivated and the world destroyed first, while the resources and files they
    // came from still exist. The error_code overload keeps a failed directory removal from
    // throwing.
    void TearDown() override {
        engine::NavMesh::setActive(nullptr);
        world.reset();
        engine::Resources::clearCache();
        engine::Resources::setSearchPaths({});
        std::error_code ec;
        std::filesystem::remove_all(content, ec);
    }

    // Spawns a car and puts it `progress` m along `lane` (0 north, 1 south); returns its id.
    int spawnOnLane(int lane, float progress) {
        // Counts on a new vehicle taking the next index: the first car gets 0, the second 1. The
        // check after the spawn catches a spawn that added nothing.
        const int id = manager->vehicleCount();
        manager->spawnRandomTrafficVehicle(0, lane);
        EXPECT_EQ(manager->vehicleCount(), id + 1) << "no car spawned";
        // EXPECT is used because ASSERT can't be used in a function that returns a value; the id
        // is returned even after a failure.
        EXPECT_TRUE(manager->placeVehicle(id, 0, lane, progress));
        return id;
    }

    // This and the three accessors below look the vehicle up on every call; the other three
    // dereference it unchecked, so the id must belong to a live vehicle.
    traffic::TrafficVehicle* vehicle(int id) const { return manager->vehicle(id); }
    AICarHandler* car(int id) const { return vehicle(id)->getComponent<AICarHandler>(); }
    engine::Rigidbody* body(int id) const { return vehicle(id)->getComponent<engine::Rigidbody>(); }
    engine::Vector3 position(int id) const { return vehicle(id)->transform()->position(); }
    const traffic::LaneBezier& curve(int lane) const {
        return *manager->activeMapData()->RoadData[0].Lanes[lane].Bezier;
    }
    // Horizontal distance from the car to its own lane's centre line.
    float offLaneBy(int id) const {
        // Uses the lane the car has now, which need not be the one it was spawned on. The nearest
        // point is found as a distance along the curve, then turned into a position. A car at x =
        // 5 halfway along lane 0 (x = 3) is 2 m off; height is ignored.
        const traffic::LaneBezier& c = curve(vehicle(id)->LaneID);
        const engine::Vector3 p = position(id);
        const engine::Vector3 q = c.pointAt(c.nearestDistance(p));
        return std::hypot(p.x - q.x, p.z - q.z);
    }

    // Adding a half rounds to the nearest step, so a quotient just under a whole number doesn't
    // lose one: 0.5 s gives 25 steps.
    void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f), kDt); }

    // Steps until `done` holds or `seconds` of game time have passed; the seconds it took, or -1.
    template <class F> float runUntil(float seconds, F&& done) {
        // The condition is tested before each step, so one that already holds returns 0; callers
        // must therefore test for a negative result, not for zero. If it first holds after three
        // steps, the result is 0.06.
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return static_cast<float>(i) * kDt;
            step(1, kDt);
        }
        // Catches a condition that became true during the very last step.
        return done() ? seconds : -1.0f;
    }

    std::filesystem::path content;
    // These three pointers don't own anything: the objects live in the world and are gone once
    // TearDown resets it.
    engine::PhysicsSubsystem* physics = nullptr;
    engine::GameObject* watcher = nullptr;
    traffic::TrafficLaneManager* manager = nullptr;

private:
    // The box is 1 m thick and centred half a metre below topY, so its upper face lies at topY.
    // Along z it runs from -30 to 430, 30 m past both lane ends. The layer name also serves as the
    // object's name.
    void slab(const char* layer, float x0, float x1, float topY) {
        engine::GameObject* go = make(layer);
        go->setLayer(engine::Layers::nameToLayer(layer));
        go->transform()->setPosition({(x0 + x1) * 0.5f, topY - 0.5f, kRoadLength * 0.5f});
        go->addComponent<engine::BoxCollider>()->setSize({x1 - x0, 1.0f, kRoadLength + 60.0f});
    }

    void writeLanes() {
        // Lists 21 points 20 m apart in travel order, so the south lane counts down from the far
        // end. The 20 intervals cover 400 m; changing kRoadLength alone would leave the north lane
        // ending at 400, so the count or spacing must change with it.
        auto points = [](float x, bool north) {
            std::ostringstream s;
            s << "[";
            for (int i = 0; i <= 20; ++i) {
                const float z =
                    north ? 20.0f * static_cast<float>(i) : kRoadLength - 20.0f * static_cast<float>(i);
                s << (i ? ", " : "") << "[" << x << ", 0, " << z << "]";
            }
            s << "]";
            return s.str();
        };
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anything loads it.
        std::ofstream(content / "lanes" / "rejoinroad.json")
            << R"({"format": "sideslip-lanes", "version": 1, "map": )" << kMap
            << R"(, "name": "rejoinroad", "roads": [{"id": 0, "name": "Main", "speedLimit": 30, "lanes": [)"
            << R"({"id": 0, "direction": 1, "width": 3.5, "points": )" << points(kLaneX, true) << "}, "
            << R"({"id": 1, "direction": -1, "width": 3.5, "points": )" << points(-kLaneX, false) << "}"
            << R"(]}], "joints": []})";
    }

    // The map's sedan without its meshes: body, two box colliders, four wheel colliders with their
    // visuals, horn and hazard-light objects.
    void writeCarTemplate() {
        // A bare list of fields without enclosing braces, inserted into all four wheel colliders
        // so that they share one tuning.
        const char* wheel =
            R"("radius": 0.32, "mass": 20.0, "suspensionDistance": 0.2,
               "suspensionSpring": {"spring": 43500.0, "damper": 4640.0, "targetPosition": 0.5},
               "forwardFriction": {"extremumSlip": 0.2, "extremumValue": 1.0, "asymptoteSlip": 0.6,
                                   "asymptoteValue": 0.65, "stiffness": 1.0},
               "sidewaysFriction": {"extremumSlip": 0.2, "extremumValue": 1.0, "asymptoteSlip": 0.5,
                                    "asymptoteValue": 0.75, "stiffness": 1.0})";
        std::ofstream out(content / "templates" / "rejoincar.json");
        // Components refer to objects by id, so renumbering an object means updating its refs.
        // Wheel visuals 5 to 8 and colliders 10 to 13 are both in the order FL, FR, RL, RR.
        // Colliders sit at 0.42, and half of the 0.2 m suspension travel is 0.1, which puts the
        // resting wheel centre at 0.32: the height of the visuals and also the wheel radius, so
        // the tyres touch the ground at the car's origin height.
        out << R"({"objects": [
  {"id": 1, "name": "RejoinCar", "layer": "Traffic", "components": [
    {"type": "Rigidbody", "fields": {"mass": 1450.0, "drag": 0.05, "angularDrag": 0.1, "useGravity": true,
                                     "isKinematic": true, "centerOfMass": [0.0, 0.835, 0.02]}},
    {"type": "AICarHandler", "fields": {"Config": {
      "WheelTransforms": [{"ref": 5, "component": "Transform"}, {"ref": 6, "component": "Transform"},
                          {"ref": 7, "component": "Transform"}, {"ref": 8, "component": "Transform"}],
      "FrontWheels": [{"ref": 10, "component": "WheelCollider"}, {"ref": 11, "component": "WheelCollider"}],
      "RearWheels": [{"ref": 12, "component": "WheelCollider"}, {"ref": 13, "component": "WheelCollider"}],
      "CenterOfMass": [0.0, -0.285, 0.0], "ForwardStiffness": 1.0, "SidewaysStiffness": 1.0,
      "RigidbodyDrag": 0.05, "MaxSteer": 28.0, "MaxSpeed": 80.0, "SpeedPercentLimitSteer": 0.7,
      "MaxSteerLimit": 0.9, "ForceAmount": 990.0}}},
    {"type": "VehicleRefData", "fields": {
      "Wheels": [{"ref": 5, "component": "Transform"}, {"ref": 6, "component": "Transform"},
                 {"ref": 7, "component": "Transform"}, {"ref": 8, "component": "Transform"}],
      "HornAudio": {"ref": 14, "component": "AudioSource"}, "ColliderObj": {"ref": 3},
      "CarHandlerScript": {"ref": 1, "component": "AICarHandler"}, "Rigidbody": {"ref": 1, "component": "Rigidbody"},
      "HazardLightsOff": {"ref": 16, "component": "Transform"}, "HazardLightsOn": {"ref": 17, "component": "Transform"}}}]},
  {"id": 3, "name": "Collider", "parent": 1, "layer": "Traffic", "components": [
    {"type": "BoxCollider", "fields": {"center": [0.0, 0.615, 0.0], "size": [1.82, 0.79, 4.9]}},
    {"type": "BoxCollider", "fields": {"center": [0.0, 1.21, -0.3], "size": [1.68, 0.48, 2.3]}}]},
  {"id": 4, "name": "Wheels", "parent": 1, "layer": "Traffic"},
  {"id": 5, "name": "WheelFL", "parent": 4, "position": [-0.78, 0.32, 1.42], "layer": "Traffic"},
  {"id": 6, "name": "WheelFR", "parent": 4, "position": [0.78, 0.32, 1.42], "layer": "Traffic"},
  {"id": 7, "name": "WheelRL", "parent": 4, "position": [-0.78, 0.32, -1.38], "layer": "Traffic"},
  {"id": 8, "name": "WheelRR", "parent": 4, "position": [0.78, 0.32, -1.38], "layer": "Traffic"},
  {"id": 9, "name": "WheelColliders", "parent": 1, "layer": "Traffic"},
  {"id": 10, "name": "ColliderFL", "parent": 9, "position": [-0.78, 0.42, 1.42], "layer": "Traffic",
   "components": [{"type": "WheelCollider", "fields": {)"
            << wheel << R"(}}]},
  {"id": 11, "name": "ColliderFR", "parent": 9, "position": [0.78, 0.42, 1.42], "layer": "Traffic",
   "components": [{"type": "WheelCollider", "fields": {)"
            << wheel << R"(}}]},
  {"id": 12, "name": "ColliderRL", "parent": 9, "position": [-0.78, 0.42, -1.38], "layer": "Traffic",
   "components": [{"type": "WheelCollider", "fields": {)"
            << wheel << R"(}}]},
  {"id": 13, "name": "ColliderRR", "parent": 9, "position": [0.78, 0.42, -1.38], "layer": "Traffic",
   "components": [{"type": "WheelCollider", "fields": {)"
            << wheel << R"(}}]},
  {"id": 14, "name": "Horn", "parent": 1, "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]},
  {"id": 16, "name": "HazardLightsOff", "parent": 1, "layer": "Traffic"},
  {"id": 17, "name": "HazardLightsOn", "parent": 1, "position": [0.0, -10000.0, 0.0], "layer": "Traffic"}
]})";
    }
};

} // namespace game::test
