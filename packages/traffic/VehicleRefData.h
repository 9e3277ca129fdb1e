#pragma once
// Filled in each traffic vehicle template: where the lane manager finds the vehicle's parts.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class AudioSource;
class Rigidbody;
} // namespace engine

namespace traffic {

class TrafficCarController;

class VehicleRefData : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> Wheels;
    engine::Ref<engine::AudioSource> HornAudio;
    engine::Ref<engine::GameObject> ColliderObj;
    engine::Ref<TrafficCarController> CarHandlerScript;
    engine::Ref<engine::Rigidbody> Rigidbody;
    engine::Ref<engine::Transform> HazardLightsOff;
    engine::Ref<engine::Transform> HazardLightsOn;
};

} // namespace traffic
