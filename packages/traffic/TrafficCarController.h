#pragma once
// The lane manager's hooks into the controller of each traffic vehicle. The game's controller
// implements them, so the package drives vehicles without knowing game code.

#include "engine/core/Component.h"

namespace engine {
class Rigidbody;
class Transform;
} // namespace engine

namespace traffic {

class VehicleTrafficData;

class TrafficCarController : public engine::Component {
public:
    // Once, when the manager spawns the vehicle: its body, its shared record and the dark and lit
    // hazard-light objects (from the template's VehicleRefData).
    virtual void Setup(engine::Rigidbody* NewRigidbody, VehicleTrafficData* NewVehicleData,
                       engine::Transform* NewHazardsOffTransform,
                       engine::Transform* NewHazardsOnTransform) = 0;
    // Each frame while the vehicle's calculation mode is 0, 1 or 2.
    virtual void TrafficAIUpdate() = 0;
    // Each physics step.
    virtual void TrafficAIFixedUpdate() = 0;
    // On each change of calculation mode.
    virtual void SetWheelCollidersActive(bool WantActive) = 0;
    // When the manager puts an off-lane vehicle back on its lane.
    virtual void ResetVehicle() = 0;
};

} // namespace traffic
