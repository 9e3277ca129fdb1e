/*
 * Groups a car's wheel references, rest rotations, grip, steering and drive limits in one record.
 * The wheel colliders and rest rotations are split into front and rear lists, while the wheel
 * transforms share a single list. The numeric defaults stand until they are overwritten, and
 * reflectRecord exposes every member by a string name.
 */
#pragma once
// The physical set-up of one traffic car, filled from its template.

#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"

namespace game {

struct AICarVehicleConfig {
    // Entries 0 and 1 are the front wheels, which turn with the steering.
    std::vector<engine::Ref<engine::Transform>> WheelTransforms;
    // Rear entries here and in the collider lists start at 0, but in WheelTransforms they come
    // after the two front wheels, so one index does not serve both for a rear wheel.
    std::vector<engine::Vector3> FrontWheelsInitalRotations;
    std::vector<engine::Vector3> RearWheelsInitialRotations;
    std::vector<engine::Ref<engine::WheelCollider>> FrontWheels;
    std::vector<engine::Ref<engine::WheelCollider>> RearWheels;
    engine::Vector3 CenterOfMass;
    // Both stiffness values start at zero, so a record that has not been filled has no grip,
    // whatever Slip is.
    float ForwardStiffness = 0.0f;
    float SidewaysStiffness = 0.0f;
    float RigidbodyDrag = 0.05f;
    float DamageTaken = 0.0f;
    float MaxSteer = 20.0f; // degrees
    // Same unit as AICarInputs::Speed, so the two compare without conversion.
    float MaxSpeed = 80.0f; // miles per hour
    float SpeedPercentLimitSteer = 0.7f;
    float MaxSteerLimit = 0.9f;
    // As a divisor it must stay above zero. At 2, a stiffness of 1 becomes 0.5.
    float Slip = 1.0f; // divides the friction stiffness; rises under the handbrake
    float Drag = 1.0f;
    float ForceAmount = 5500.0f;

    static void reflectRecord(engine::RecordFields<AICarVehicleConfig>& r) {
        r.field("WheelTransforms", &AICarVehicleConfig::WheelTransforms)
            .field("FrontWheelsInitalRotations", &AICarVehicleConfig::FrontWheelsInitalRotations)
            .field("RearWheelsInitialRotations", &AICarVehicleConfig::RearWheelsInitialRotations)
            .field("FrontWheels", &AICarVehicleConfig::FrontWheels)
            .field("RearWheels", &AICarVehicleConfig::RearWheels)
            .field("CenterOfMass", &AICarVehicleConfig::CenterOfMass)
            .field("ForwardStiffness", &AICarVehicleConfig::ForwardStiffness)
            .field("SidewaysStiffness", &AICarVehicleConfig::SidewaysStiffness)
            .field("RigidbodyDrag", &AICarVehicleConfig::RigidbodyDrag)
            .field("DamageTaken", &AICarVehicleConfig::DamageTaken)
            .field("MaxSteer", &AICarVehicleConfig::MaxSteer)
            .field("MaxSpeed", &AICarVehicleConfig::MaxSpeed)
            .field("SpeedPercentLimitSteer", &AICarVehicleConfig::SpeedPercentLimitSteer)
            .field("MaxSteerLimit", &AICarVehicleConfig::MaxSteerLimit)
            .field("Slip", &AICarVehicleConfig::Slip)
            .field("Drag", &AICarVehicleConfig::Drag)
            .field("ForceAmount", &AICarVehicleConfig::ForceAmount);
    }
};

} // namespace game
