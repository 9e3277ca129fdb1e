/*
 * Constructs the record that the pool hands to each new vehicle.
 */
#include "packages/traffic/VehicleTrafficData.h"

#include <utility>

namespace traffic {

// The wheel list arrives by value and is moved in; create passes its component's list, which is
// therefore copied and stays intact there.
VehicleTrafficData::VehicleTrafficData(engine::GameObject* vehicleObj,
                                       std::vector<engine::Ref<engine::Transform>> wheels,
                                       engine::AudioSource* hornAudio, engine::Rigidbody* vehicleRigidbody,
                                       TrafficCarController* carHandler)
    : VehicleObj(vehicleObj), VehicleRigidbody(vehicleRigidbody), Wheels(std::move(wheels)),
      HornAudio(hornAudio), CarHandler(carHandler), IsOnRoad(true) {}

} // namespace traffic
