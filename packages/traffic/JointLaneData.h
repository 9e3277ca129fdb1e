#pragma once
// A lane that continues another one past its end.

namespace traffic {

struct JointLaneData {
    int RoadID = 0;
    int LaneID = 0;
};

} // namespace traffic
