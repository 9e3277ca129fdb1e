// Cost of lane traffic per frame on the highway map (the generated world and its lane file): 60 and
// 150 vehicles following their lanes on the road surface around a player who drives down the
// highway, so vehicles are recycled ahead of and behind the player as they would be in play. The
// vehicles' controllers are recording stand-ins, so this measures the lane manager and the physics
// of the kinematic bodies, not the game's traffic car. One iteration is one 0.02 s engine frame.
//
//   bench_traffic
//   bench_traffic --benchmark_filter=/150

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/render/RenderModule.h"
#include "packages/traffic/LaneBezier.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficModule.h"
#include "tests/packages/traffic/FakeTrafficCar.h"

namespace {

using namespace engine;

constexpr float kPlayerSpeed = 27.0f; // m/s, a little above the traffic's 65 mph

struct Scene {
    std::unique_ptr<World> world;
    traffic::TrafficLaneManager* manager = nullptr;
    Transform* player = nullptr;
    const traffic::LaneBezier* playerLane = nullptr;
    float playerProgress = 1500.0f;

    // The player drives on along the middle northbound lane, a lane's width to its side.
    void movePlayer(float dt) {
        playerProgress += kPlayerSpeed * dt;
        if (playerProgress > playerLane->length() - 50.0f) playerProgress = 200.0f;
        player->setPosition(playerLane->pointAt(playerProgress) + Vector3{0, 0.5f, 0});
    }
    void frame() {
        movePlayer(0.02f);
        world->frame(0.02f);
    }
};

std::unique_ptr<Scene> makeScene(int count) {
    registerCoreTypes();
    registerRenderTypes();
    registerPhysicsTypes();
    registerAudioTypes();
    traffic::registerTrafficTypes();
    traffic::test::FakeTrafficCar::registerType();
    Resources::setSearchPaths(
        {TRAFFIC_TEST_DATA, SIDESLIP_SOURCE_CONTENT_DIR, SIDESLIP_GENERATED_CONTENT_DIR});
    Layers::load(std::string(SIDESLIP_SOURCE_CONTENT_DIR) + "/project.json");
    Log::setQuiet(true);
    LogCapture log;
    auto s = std::make_unique<Scene>();
    s->world = std::make_unique<World>();
    createPhysicsSubsystem(*s->world).bakeNavMeshOnSceneLoad = false;
    registerAudioModule(*s->world, true);
    if (!Resources::instantiate("world_map1")) return nullptr;

    GameObject* player = s->world->createObject("Player");
    player->setLayer(Layers::nameToLayer("Player"));
    player->addComponent<BoxCollider>()->setSize({1.8f, 1.4f, 4.4f});
    s->player = player->transform();

    GameObject* go = s->world->createObject("TrafficLaneManager");
    auto* m = go->addComponent<traffic::TrafficLaneManager>();
    m->LaneFiles = {"lanes/map1.json"};
    m->TrafficTemplates = {TemplateRef{"testtrafficcar"}};
    m->PlayerLayers = Layers::getMask({"Player"});
    s->manager = m;
    m->setActiveMap(0);
    if (!m->activeMapData()) return nullptr;
    s->playerLane = m->activeMapData()->RoadData[0].Lanes[1].Bezier;
    s->movePlayer(0.0f);
    m->addMonitoredTransform(s->player);
    for (int i = 0; i < count; ++i)
        m->spawnRandomTrafficVehicle(traffic::TrafficLaneManager::kAny, traffic::TrafficLaneManager::kAny);
    for (int i = 0; i < 100; ++i)
        s->frame();
    for (const std::string& line : log.lines())
        if (line.find("TrafficLaneManager") != std::string::npos) std::fprintf(stderr, "%s\n", line.c_str());
    return s;
}

void BM_LaneTraffic(benchmark::State& state) {
    auto scene = makeScene(static_cast<int>(state.range(0)));
    if (!scene) {
        state.SkipWithError("no generated highway content (build the `content` target)");
        return;
    }
    double physics = 0.0, components = 0.0;
    for (auto _ : state) {
        scene->frame();
        physics += scene->world->lastFrameStats().physicsMs;
        components += scene->world->lastFrameStats().componentsMs;
    }
    const double n = static_cast<double>(state.iterations());
    int onLanes = 0;
    double mph = 0.0;
    for (const auto& road : scene->manager->activeMapData()->RoadData)
        for (const auto& lane : road.Lanes)
            for (const auto& v : lane.ActiveAIVehicles) {
                ++onLanes;
                mph += v.VehicleSpeed;
            }
    state.counters["vehicles"] = static_cast<double>(scene->manager->vehicleCount());
    state.counters["on_lanes"] = onLanes;
    state.counters["mean_mph"] = onLanes ? mph / onLanes : 0.0;
    state.counters["physics_ms"] = physics / n;
    state.counters["traffic_ms"] = components / n; // the manager is the scene's only busy component
}
BENCHMARK(BM_LaneTraffic)->Arg(60)->Arg(150)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
