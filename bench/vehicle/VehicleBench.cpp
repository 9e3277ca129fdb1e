// Cost of the player's car per physics step: one car, and twenty at once, each circling on a flat
// ground under its own controller (engine, gearbox, traction control, anti-roll, yaw damper, tyre
// flags and skid marks) with the wheel physics underneath. One benchmark iteration is one engine
// frame of 0.02 s: exactly one physics step plus the cars' per-frame work (visible wheels, sound).
//
//   bench_vehicle
//   bench_vehicle --benchmark_filter=Twenty

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "packages/touchinput/TouchInputModule.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/SkidMarks.h"
#include "packages/vehicle/VehicleModule.h"

namespace {

using namespace engine;

struct Scene {
    std::unique_ptr<World> world;
    std::vector<vehicle::CarController*> cars;
};

Scene makeScene(int count) {
    registerCoreTypes();
    registerRenderTypes();
    registerPhysicsTypes();
    registerAudioTypes();
    registerUiTypes();
    touchinput::registerTouchInputTypes();
    vehicle::registerVehicleTypes();
    Resources::setSearchPaths({SIDESLIP_SOURCE_CONTENT_DIR, SIDESLIP_GENERATED_CONTENT_DIR});
    Layers::load(std::string(SIDESLIP_SOURCE_CONTENT_DIR) + "/project.json");
    Scene s;
    s.world = std::make_unique<World>();
    createPhysicsSubsystem(*s.world).bakeNavMeshOnSceneLoad = false;
    registerAudioModule(*s.world, true);
    GameObject* ground = s.world->createObject("Ground");
    ground->transform()->setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->setSize({1000, 1, 1000});
    GameObject* marks = s.world->createObject("SkidMarks");
    marks->addComponent<MeshFilter>();
    marks->addComponent<MeshRenderer>();
    marks->addComponent<vehicle::SkidMarks>();
    for (int i = 0; i < count; ++i) {
        GameObject* car = Resources::instantiate("car" + std::to_string(i % 13));
        if (!car) continue;
        car->transform()->setPosition(
            {static_cast<float>(i % 5) * 60.0f - 120.0f, 0.05f, static_cast<float>(i / 5) * 60.0f - 90.0f});
        auto* c = car->getComponent<vehicle::CarController>();
        c->readDriverInput = false;
        // Circling at a brisk pace, sliding now and then: the flags and skid marks do their work too.
        c->setInput({0.7f, 0.0f, i % 2 ? 0.35f : -0.35f, false});
        s.cars.push_back(c);
    }
    for (int i = 0; i < 150; ++i)
        s.world->frame(0.02f);
    return s;
}

void carsPerStep(benchmark::State& state, int count) {
    Log::setQuiet(true);
    Scene s = makeScene(count);
    if (static_cast<int>(s.cars.size()) != count) {
        state.SkipWithError("car templates missing: build cargen_content first");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        s.world->frame(0.02f);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double perStep = state.iterations() > 0 ? us / static_cast<double>(state.iterations()) : 0.0;
    state.counters["us_per_step"] = perStep;
    state.counters["us_per_car"] = perStep / count;
}

void BM_OneCar(benchmark::State& state) {
    carsPerStep(state, 1);
}
void BM_TwentyCars(benchmark::State& state) {
    carsPerStep(state, 20);
}

BENCHMARK(BM_OneCar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyCars)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
