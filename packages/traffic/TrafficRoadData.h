#pragma once
// One road of the lane network.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "packages/traffic/TrafficLaneData.h"

namespace traffic {

struct TrafficRoadData {
    engine::Ref<engine::GameObject> RoadObj;
    int LaneCount = 0;
    int IntersectionID = -1; // -1: not part of an intersection
    bool RoadClosed = false;
    std::vector<TrafficLaneData> Lanes;
};

} // namespace traffic
