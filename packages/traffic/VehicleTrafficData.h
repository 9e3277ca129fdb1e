#pragma once
// The record one spawned traffic vehicle shares between the lane manager and its controller.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class AudioSource;
class Rigidbody;
} // namespace engine

namespace traffic {

class TrafficCarController;

class VehicleTrafficData {
public:
    VehicleTrafficData(engine::GameObject* vehicleObj, std::vector<engine::Ref<engine::Transform>> wheels,
                       engine::AudioSource* hornAudio, engine::Rigidbody* vehicleRigidbody,
                       TrafficCarController* carHandler);

    engine::Ref<engine::GameObject> VehicleObj;
    engine::Rigidbody* VehicleRigidbody = nullptr;
    std::vector<engine::Ref<engine::Transform>> Wheels;
    engine::AudioSource* HornAudio = nullptr;
    float Speed = 0.0f; // lane speed, miles per hour
    float FleeWhenHitChance = 0.0f;
    // Road-alignment state of the lane manager.
    float TimeSinceLastValidRaycast = 0.0f;
    engine::Vector3 RaycastUpVector;
    float LastYPoint = 0.0f;
    float RaycastYPoint = 0.0f;
    float LastYBezierPos = 0.0f;
    // The lane point the vehicle last headed for; a knocked vehicle drives back to it.
    engine::Vector3 LastTargetPosition;
    engine::Vector3 LaneChangePositionOffset;
    TrafficCarController* CarHandler = nullptr;
    bool IsOnRoad = true; // false while the vehicle drives physically
    bool IsChangingLane = false;
    bool IsAllowedOffRoadMovement = false;
};

} // namespace traffic
