#pragma once
// The lane network of one map.

#include <vector>

#include "packages/traffic/TrafficRoadData.h"

namespace traffic {

struct MapTrafficData {
    int RoadCount = 0;
    std::vector<TrafficRoadData> RoadData;
};

} // namespace traffic
