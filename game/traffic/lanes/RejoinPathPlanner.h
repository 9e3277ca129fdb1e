#pragma once
// Plans the way back to the lane for a knocked traffic car: samples the navigation path every 20 m
// or less on the road surface, then moves each sample a quarter or three quarters of the way across
// the road from its nearest edge, so the car drives in a lane rather than along the mesh's border.
// The work is spread over many frames (a wait after each sample, survey cast and lane point).

#include <limits>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {
class Transform;
}

namespace game {

class RejoinPathPlanner {
public:
    // The vehicle's position and forward axis are read when the steps use them.
    explicit RejoinPathPlanner(engine::Transform* vehicle);

    // Locates start and end, samples the road along the mesh path, places the lane points and adds
    // the ground point under the destination. Run it as a routine of the vehicle's controller.
    engine::Coroutine Run(engine::Vector3 Destination);

    // True once start, end and a mesh path between them (complete or partial) were found; only then
    // is the plan valid.
    bool Located = false;
    // The plan: lane points in order, ending with the ground point under the destination.
    std::vector<engine::Vector3> PathTempStorage;

    // Working values kept between frames.
    engine::Vector3 Destination;
    engine::NavMeshHit StartPointHitNav;
    engine::NavMeshHit EndPointHitNav;
    engine::NavMeshPath TemporaryPath;
    std::vector<engine::Vector3> FinalPaths;
    engine::Vector3 LastPos;
    int i = 0;
    int WantedSplits = 0;
    float LastY = std::numeric_limits<float>::lowest();
    int Split = 0;
    engine::NavMeshHit ClosestEdge;
    engine::Vector3 OffMeshPositions;
    engine::Vector3 ForwardComparedToPrevious;
    float MedianAngle = 0.0f;
    engine::Vector3 DirToOtherEdge;
    bool DiffEdgeFound = false;

private:
    engine::Transform* vehicle_ = nullptr;
};

} // namespace game
