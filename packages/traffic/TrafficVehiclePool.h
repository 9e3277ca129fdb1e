#pragma once
// The lane manager's vehicles: made once from the traffic templates and then moved around, never
// destroyed, so the number of traffic cars stays what the scene asked for.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "packages/traffic/TrafficVehicle.h"

namespace traffic {

class TrafficVehiclePool {
public:
    // Instantiates a traffic template and readies it from its VehicleRefData. Null, with a logged
    // error (and nothing left in the scene), when the template is missing or not a traffic vehicle.
    TrafficVehicle* create(const std::string& templateName);

    // Vehicles by id (id = slot); a slot reads null once its vehicle was destroyed from outside.
    int slots() const { return static_cast<int>(vehicles_.size()); }
    TrafficVehicle* get(int id) const {
        return id >= 0 && id < slots() ? vehicles_[static_cast<size_t>(id)].get() : nullptr;
    }
    int liveCount() const;
    void destroyAll();

private:
    std::vector<engine::Ref<TrafficVehicle>> vehicles_;
};

} // namespace traffic
