#pragma once
// A headless world with physics and audio, the traffic types, the project's layers and the test
// lane network (tests/packages/traffic/data): a 1200 m two-lane road along +z with a spur at its
// far end and an exit at z = 600. Helpers build the road surface, the player and the manager.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderModule.h"
#include "packages/traffic/LaneBezier.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficModule.h"
#include "packages/traffic/TrafficVehicle.h"
#include "tests/packages/traffic/FakeTrafficCar.h"
#include "tests/support/EngineFixture.h"

namespace traffic::test {

using namespace engine;

inline std::string sourceContent() {
    const char* env = std::getenv("SIDESLIP_CONTENT_DIR");
    return env && *env ? env : TRAFFIC_TEST_SOURCE_CONTENT;
}

constexpr int kTestMap = 7;
constexpr int kPlayerLayer = 8;

class TrafficFixture : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerRenderTypes();
        registerPhysicsTypes();
        registerAudioTypes();
        registerTrafficTypes();
        FakeTrafficCar::registerType();
        Resources::setSearchPaths({TRAFFIC_TEST_DATA, sourceContent()});
        ASSERT_TRUE(Layers::load(sourceContent() + "/project.json"));
        createPhysicsSubsystem(*world).bakeNavMeshOnSceneLoad = false;
        registerAudioModule(*world, true);
    }

    // A flat road surface on the "Road" layer, its top `top` m up, covering the test lanes.
    GameObject* makeGround(float top = 0.5f, float pitch = 0.0f) {
        GameObject* g = make("Ground");
        g->setLayer(Layers::nameToLayer("Road"));
        g->transform()->setPositionAndRotation({0, top - 0.5f, 600}, Quaternion::euler(pitch, 0, 0));
        g->addComponent<BoxCollider>()->setSize({140, 1, 1500});
        return g;
    }

    // The player: a monitored transform, with a car-sized body on the player layer when `body`.
    Transform* makePlayer(Vector3 at, bool body = false) {
        GameObject* p = make("Player");
        p->transform()->setPosition(at);
        if (body) {
            p->setLayer(kPlayerLayer);
            auto* c = p->addComponent<BoxCollider>();
            c->setSize({1.8f, 1.4f, 4.4f});
            c->setCenter({0, 0.7f, 0});
        }
        player = p->transform();
        return player;
    }

    TrafficLaneManager* makeManager(std::vector<std::string> laneFiles = {"lanes/testlanes.json"}) {
        GameObject* go = make("Traffic");
        manager = go->addComponent<TrafficLaneManager>();
        manager->LaneFiles = std::move(laneFiles);
        manager->TrafficTemplates = {TemplateRef{"testtrafficcar"}};
        manager->PlayerLayers = 1 << kPlayerLayer;
        return manager;
    }

    // Starts traffic the way the game does: monitor the player, select the map, spawn.
    void startTraffic(int count, int road = TrafficLaneManager::kAny, int lane = TrafficLaneManager::kAny) {
        if (player) manager->addMonitoredTransform(player);
        manager->setActiveMap(kTestMap);
        for (int i = 0; i < count; ++i)
            manager->spawnRandomTrafficVehicle(road, lane);
    }

    TrafficVehicle* vehicle(int id) const { return manager->vehicle(id); }
    FakeTrafficCar* controller(int id) const { return vehicle(id)->getComponent<FakeTrafficCar>(); }
    Vector3 position(int id) const { return vehicle(id)->transform()->position(); }
    TrafficLaneData& lane(int road, int laneId) {
        return manager->activeMapData()->RoadData[road].Lanes[laneId];
    }
    const LaneBezier& curve(int road, int laneId) { return *lane(road, laneId).Bezier; }

    // Horizontal distance from a vehicle to its lane's centre line.
    float offLaneBy(int id) {
        TrafficVehicle* v = vehicle(id);
        Vector3 p = position(id);
        Vector3 c = curve(v->RoadID, v->LaneID).pointAt(curve(v->RoadID, v->LaneID).nearestDistance(p));
        return std::hypot(p.x - c.x, p.z - c.z);
    }

    // Moves the player to `d` m beside the vehicle (across the road, so no lane is in the way).
    void playerBeside(int id, float d) {
        Vector3 p = position(id);
        player->setPosition({p.x + d, p.y, p.z});
    }

    Transform* player = nullptr;
    TrafficLaneManager* manager = nullptr;
};

} // namespace traffic::test
