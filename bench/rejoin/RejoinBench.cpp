// Rejoin planning spread over frames: the frame cost while one or ten knocked cars plan their way
// back on a 400 m road with verges. Arg 0 runs the same frames with nobody planning (the baseline).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/render/RenderModule.h"
#include "game/traffic/lanes/RejoinPathPlanner.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr int BaselineFrames = 48; // what one 60 m plan with a lane point per sample takes

// Plans the way the traffic car's controller does: started from a frame callback, as a routine it
// waits on.
class Planner : public Component {
public:
    void update() override {
        if (!destination) return;
        startCoroutine(GeneratePath(*destination));
        destination.reset();
    }
    Coroutine GeneratePath(Vector3 destination) {
        game::RejoinPathPlanner planner(transform());
        co_await startCoroutine(planner.Run(destination));
        points = planner.Located ? planner.PathTempStorage.size() : 0;
        done = true;
    }
    std::optional<Vector3> destination;
    size_t points = 0;
    bool done = true;
};

struct RoadWorld {
    fs::path dir = fs::temp_directory_path() / ("sideslip-bench-rejoin-" + std::to_string(getpid()));
    std::unique_ptr<World> world;
    std::vector<Planner*> cars;

    RoadWorld() {
        Log::setQuiet(true);
        registerCoreTypes();
        registerRenderTypes();
        registerPhysicsTypes();
        Random::initState(1234);
        fs::create_directories(dir);
        std::ofstream(dir / "project.json")
            << R"({"layers": {"0": "Default", "10": "Road", "15": "Terrain"}})";
        Layers::load((dir / "project.json").string());
        world = std::make_unique<World>();
        PhysicsSubsystem& physics = createPhysicsSubsystem(*world);
        physics.bakeNavMeshOnSceneLoad = false;
        physics.navCacheDir = dir / "navcache";
        slab("Road", -10, 10, 0.0f);
        slab("Terrain", -40, -10, -0.2f);
        slab("Terrain", 10, 40, -0.2f);
        physics.bakeNavMesh();
        // Ten cars knocked to either side of the road, 35 m apart.
        for (int k = 0; k < 10; ++k) {
            GameObject* go = world->createObject("Car");
            go->transform()->setPosition({k % 2 ? 5.0f : -5.0f, 0.0f, -180.0f + 35.0f * k});
            cars.push_back(go->addComponent<Planner>());
        }
    }
    ~RoadWorld() {
        world.reset();
        NavMesh::setActive(nullptr);
        fs::remove_all(dir);
    }
    void slab(const char* layer, float x0, float x1, float topY) {
        GameObject* go = world->createObject(layer);
        go->setLayer(Layers::nameToLayer(layer));
        go->transform()->setPosition({(x0 + x1) * 0.5f, topY - 0.5f, 0.0f});
        go->addComponent<BoxCollider>()->setSize({x1 - x0, 1.0f, 400.0f});
    }
};

RoadWorld& road() {
    static RoadWorld r;
    return r;
}

// Arg: cars planning at once. Each iteration is one whole plan per car (60 m ahead: three samples).
void BM_RejoinPlanning(benchmark::State& state) {
    RoadWorld& r = road();
    const int n = static_cast<int>(state.range(0));
    std::vector<double> worstPerPlan; // worst frame of each iteration, µs
    double maxUs = 0.0, totalUs = 0.0;
    long frames = 0;
    size_t points = 0;
    for (auto _ : state) {
        for (int k = 0; k < n; ++k) {
            Planner* car = r.cars[k];
            car->done = false;
            car->destination = car->transform()->position() + Vector3(0, 0, 60);
        }
        int planFrames = 0;
        double worstUs = 0.0;
        auto planning = [&] {
            if (n == 0) return planFrames < BaselineFrames;
            return std::any_of(r.cars.begin(), r.cars.begin() + n, [](const Planner* c) { return !c->done; });
        };
        while (planning()) {
            auto start = std::chrono::steady_clock::now();
            r.world->frame(0.02f);
            double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            worstUs = std::max(worstUs, us);
            totalUs += us;
            ++planFrames;
        }
        frames += planFrames;
        worstPerPlan.push_back(worstUs);
        maxUs = std::max(maxUs, worstUs);
        for (int k = 0; k < n; ++k)
            points += r.cars[k]->points;
    }
    if (n > 0 && points == 0) state.SkipWithError("no plan was made");
    // The median plan's worst frame is steady from run to run; the single worst frame of thousands
    // mostly measures the shared host.
    std::nth_element(worstPerPlan.begin(), worstPerPlan.begin() + worstPerPlan.size() / 2,
                     worstPerPlan.end());
    state.counters["worst_frame_us"] = worstPerPlan.empty() ? 0.0 : worstPerPlan[worstPerPlan.size() / 2];
    state.counters["max_frame_us"] = maxUs;
    state.counters["mean_frame_us"] = frames ? totalUs / static_cast<double>(frames) : 0.0;
    state.counters["frames_per_plan"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    if (n > 0)
        state.counters["points_per_plan"] =
            static_cast<double>(points) / static_cast<double>(state.iterations() * n);
}
BENCHMARK(BM_RejoinPlanning)->Arg(0)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
