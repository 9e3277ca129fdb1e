#pragma once
// Map 3 (the highway) headless, as `sideslip --headless --scene 3` runs it, with the lane traffic
// the benchmarks and the soak ask for: SelectCar's AiCount is set before the first frame, and from
// the first frame on the lane manager runs under a TrafficTimer. One frame is 0.02 s.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {
class Rigidbody;
}
namespace traffic {
class TrafficLaneManager;
class TrafficVehicle;
} // namespace traffic
namespace game {
class AICarHandler;
class SelectCar;
} // namespace game

namespace bench {

class TrafficTimer;

// What one frame cost, in wall-clock milliseconds.
struct FrameCost {
    double totalMs = 0.0;
    double physicsMs = 0.0;    // physics steps: world step and contact callbacks
    double componentsMs = 0.0; // every component callback and routine (traffic included)
    double trafficMs = 0.0; // the lane manager's frame and physics-step work, its cars' controllers included
    double renderMs = 0.0;
};

class MapScenario {
public:
    static constexpr float kDt = 0.02f;
    static constexpr int kHighwayScene = 3;

    MapScenario();
    ~MapScenario();
    MapScenario(const MapScenario&) = delete;
    MapScenario& operator=(const MapScenario&) = delete;

    // Loads the map with `vehicles` lane-traffic vehicles and runs its first frame; false with a
    // one-line reason when the content or the scene is missing.
    bool load(int vehicles, unsigned seed, std::string& why);
    FrameCost frame();

    engine::World& world() { return *world_; }
    traffic::TrafficLaneManager* lanes() const;
    game::SelectCar* selectCar() const;
    engine::Rigidbody* playerCar() const;
    // The pooled traffic vehicles that still exist, by id.
    std::vector<traffic::TrafficVehicle*> vehicles() const;
    static game::AICarHandler* controller(traffic::TrafficVehicle* v);

    // Knocks a vehicle off its lane as a side hit would: the controller's hit without contact, then
    // a shove of `sideways` m/s across its heading and a spin.
    static void knock(traffic::TrafficVehicle* v, float sideways, float spin);

private:
    std::unique_ptr<engine::World> world_;
    TrafficTimer* timer_ = nullptr;
};

// The process's resident memory in MB.
double residentMb();

} // namespace bench
