#pragma once
// Writes the template of one player car ("car<N>"): the root with its Rigidbody and CarController,
// tag "Player" on the "Player" layer; "Chassis" with "body" (mesh, renderer with the livery at the
// car's materialIndex, a mesh collider for painting), the interior camera anchor "InteriorCamera",
// the steering wheel "SteeringWheel" and the seats "DriverSeat_Man" / "DriverSeat_Woman"; and the
// four wheels, each a WheelCollider with a CarWheel and its visible wheel.

#include <nlohmann/json.hpp>

#include "tools/cargen/CarBodyShape.h"

namespace cargen {

class CarTemplate {
public:
    static nlohmann::ordered_json build(const CarBodyShape& shape);
    // The gearbox's final drive that puts top speed just under the rev limit in top gear.
    static float finalDrive(const CarSpec& spec);
    static constexpr float kTopGearRatio = 0.9f;
};

} // namespace cargen
