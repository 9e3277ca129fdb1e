#pragma once
// A path found on the navigation mesh: its corner points from start to end and how far it got.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class NavMeshPathStatus {
    PathComplete, // reaches the end point
    PathPartial,  // the end is unreachable: the corners stop at the nearest reachable point
    PathInvalid,  // no path: start or end is not on the mesh, or there is no mesh
};

struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void clearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

} // namespace engine
