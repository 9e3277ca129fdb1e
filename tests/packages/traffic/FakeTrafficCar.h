#pragma once
// A traffic car controller that only records what the lane manager asks of it, registered under
// the name traffic templates use in tests and benchmarks.

#include <vector>

#include "engine/core/Reflection.h"
#include "packages/traffic/TrafficCarController.h"

namespace traffic::test {

class FakeTrafficCar : public TrafficCarController {
public:
    static void registerType() {
        engine::TypeRegistry::instance().add<FakeTrafficCar>("FakeTrafficCar").base<TrafficCarController>();
    }

    void Setup(engine::Rigidbody* body, VehicleTrafficData* data, engine::Transform* hazardsOff,
               engine::Transform* hazardsOn) override {
        ++setups;
        setupBody = body;
        setupData = data;
        setupHazardsOff = hazardsOff;
        setupHazardsOn = hazardsOn;
    }
    void TrafficAIUpdate() override { ++updates; }
    void TrafficAIFixedUpdate() override { ++fixedUpdates; }
    void SetWheelCollidersActive(bool active) override { wheelCalls.push_back(active); }
    void ResetVehicle() override { ++resets; }

    int setups = 0, updates = 0, fixedUpdates = 0, resets = 0;
    std::vector<bool> wheelCalls;
    engine::Rigidbody* setupBody = nullptr;
    VehicleTrafficData* setupData = nullptr;
    engine::Transform* setupHazardsOff = nullptr;
    engine::Transform* setupHazardsOn = nullptr;
};

} // namespace traffic::test
