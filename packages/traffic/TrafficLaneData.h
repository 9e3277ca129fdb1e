#pragma once
// One lane of a road: its end nodes, its curve, the lanes that continue it and its vehicles.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "packages/traffic/AIVehicleLaneData.h"
#include "packages/traffic/JointLaneData.h"

namespace traffic {

class LaneBezier;

struct TrafficLaneData {
    engine::Ref<engine::Transform> StartLane;
    engine::Ref<engine::Transform> EndLane;
    LaneBezier* Bezier = nullptr; // owned by the lane manager
    int JointLaneCount = 0;
    int RoadID = 0;
    bool WaitForClearIntersection = false;
    bool DontWaitForThisLane = false;
    std::vector<JointLaneData> JointLanes;
    int TotalActiveAIVehicles = 0;
    int TotalInactiveAIVehicles = 0;
    std::vector<AIVehicleLaneData> ActiveAIVehicles;
};

} // namespace traffic
