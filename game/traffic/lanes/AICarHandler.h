#pragma once
// The controller on every lane-traffic car. On its lane it only ticks timers and effects; knocked
// off in rejoin mode it drives itself back along a generated path with live wheel colliders.
// (In progress: the sensing and steering calculation is written; the rest is declared.)

#include <vector>

#include "engine/core/Math.h"
#include "game/traffic/lanes/AICarInputs.h"
#include "game/traffic/lanes/AICarVehicleConfig.h"
#include "game/traffic/lanes/AICarVehicleData.h"
#include "packages/traffic/TrafficCarController.h"

namespace engine {
class Rigidbody;
}

namespace game {

class AICarHandler : public traffic::TrafficCarController {
public:
    AICarVehicleData PathData;
    AICarVehicleConfig Config;
    AICarInputs Inputs;

    // Brings an angle difference into [-180, 180): own yaw minus bearing, positive = target left.
    static float FixDegrees(float degrees);
    // Steering, throttle and reverse toward TargetPos from the sensing rays; returns the distance.
    float AIInputCalculation(const engine::Vector3& SourcePos, const engine::Vector3& TargetPos);

    // Last hit distance per sensing ray, -1 for none. Public so the lane manager's debug view and
    // tests can read and seed the fan.
    std::vector<float> RaycastHitDistance;
    float VisionAngle = 80.0f; // degrees
    float AngleInc = 20.0f;    // degrees

private:
    float TimeSinceLastImpact = 0.0f;
    int CurRaycastId = 0;
    bool CacheIsWheelColliderActive = true;
};

} // namespace game
