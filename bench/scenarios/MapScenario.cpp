/*
 * Builds a headless highway world for the benchmark and the soak, steps it one frame at a time and
 * reports what each frame cost. load has to succeed before frame or world is used, because both
 * dereference world_. The preferences, the random state and the lane manager are reached through
 * static calls, so two scenarios alive at once would share them.
 */
#include "bench/scenarios/MapScenario.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/Modules.h"
#include "app/RunOptions.h"
#include "app/Runner.h"
#include "bench/scenarios/TrafficTimer.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/traffic/lanes/AICarHandler.h"
#include "game/vehicles/SelectCar.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficVehicle.h"

namespace bench {

MapScenario::MapScenario() = default;

MapScenario::~MapScenario() {
    // The quit notice needs a live world, and the preferences close last so that they outlast the
    // world's teardown.
    if (world_) world_->notifyApplicationQuit();
    world_.reset();
    engine::PlayerPrefs::close();
}

bool MapScenario::load(int vehicles, unsigned seed, std::string& why) {
    engine::Application::setHeadless(true);
    // A data folder of its own keeps the baked navigation mesh between runs.
    const auto data = std::filesystem::temp_directory_path() / "sideslip-bench-scenarios";
    std::filesystem::create_directories(data);
    engine::Application::setPersistentDataPath(data.string());
    // An empty in-memory profile, as on a first launch.
    engine::PlayerPrefs::close();
    engine::PlayerPrefs::DeleteAll();
    // Seeded before the scene loads and the first frame spawns traffic, so the same seed gives
    // both the same starting state.
    engine::Random::initState(seed);
    engine::setupContent();
    engine::registerAllTypes();

    world_ = std::make_unique<engine::World>();
    engine::RunOptions options;
    options.headless = true;
    engine::createSubsystems(*world_, options);
    const std::string table = engine::Resources::findFile("scenes/scenes.json");
    if (table.empty() || !world_->scenes().loadRegistry(table)) {
        why = "scene table content/scenes/scenes.json is missing or broken";
        return false;
    }
    std::vector<std::string> errors;
    if (!world_->scenes().loadNow(kHighwayScene, &errors)) {
        why = errors.empty() ? "map 3 failed to load" : errors.front();
        return false;
    }
    game::SelectCar* spawn = selectCar();
    if (!spawn || !lanes()) {
        why = "map 3 has no SelectCar or no lane manager";
        return false;
    }
    // SelectCar spawns the traffic in its first frame.
    spawn->AiCount = vehicles;
    world_->frame(kDt);
    // A short count fails the load, so no timing is reported for a lighter load than was asked
    // for.
    if (lanes()->vehicleCount() != vehicles) {
        why = "asked for " + std::to_string(vehicles) + " lane vehicles, got " +
              std::to_string(lanes()->vehicleCount()) + " (is the generated content built?)";
        return false;
    }
    // Added after the first frame, so the spawning work stays out of the traffic time.
    engine::GameObject* go = world_->createObject("TrafficTimer");
    timer_ = go->addComponent<TrafficTimer>();
    timer_->attach(lanes());
    return true;
}

FrameCost MapScenario::frame() {
    world_->frame(kDt);
    const engine::FrameStats& s = world_->lastFrameStats();
    FrameCost c;
    c.totalMs = s.totalMs;
    c.physicsMs = s.physicsMs;
    c.componentsMs = s.componentsMs;
    c.renderMs = s.renderMs;
    c.trafficMs = timer_ ? timer_->takeMs() : 0.0;
    return c;
}

traffic::TrafficLaneManager* MapScenario::lanes() const {
    return traffic::TrafficLaneManager::instance();
}

game::SelectCar* MapScenario::selectCar() const {
    return world_ ? world_->findObjectOfType<game::SelectCar>(true) : nullptr;
}

engine::Rigidbody* MapScenario::playerCar() const {
    game::SelectCar* s = selectCar();
    return s ? s->car.get() : nullptr;
}

// Ids of vehicles that are gone are skipped, so an index here is not an id: with id 1 gone from 0
// to 2, index 1 holds id 2.
std::vector<traffic::TrafficVehicle*> MapScenario::vehicles() const {
    std::vector<traffic::TrafficVehicle*> out;
    if (traffic::TrafficLaneManager* m = lanes())
        for (int id = 0; id < m->vehicleCount(); ++id)
            if (traffic::TrafficVehicle* v = m->vehicle(id)) out.push_back(v);
    return out;
}

game::AICarHandler* MapScenario::controller(traffic::TrafficVehicle* v) {
    return v ? v->getComponent<game::AICarHandler>() : nullptr;
}

void MapScenario::knock(traffic::TrafficVehicle* v, float sideways, float spin) {
    game::AICarHandler* ai = controller(v);
    if (!ai) return;
    // Comes before the kinematic test, which must see the body as this call leaves it.
    ai->DebugBringOffRoad();
    if (engine::Rigidbody* rb = v->Body.get(); rb && !rb->isKinematic()) {
        // The shove adds to the current velocity: at 28 m/s forward, 3 m/s sideways gives about
        // 28.2 m/s, some 6 degrees off the heading. The spin replaces the old one.
        rb->setVelocity(rb->velocity() + v->transform()->right() * sideways);
        rb->setAngularVelocity({0.0f, spin, 0.0f});
    }
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // Both fields count pages: 25600 resident pages of 4096 bytes make 100 MB. If the file can't
    // be read, the result is 0.
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace bench
