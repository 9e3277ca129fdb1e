#include "game/traffic/lanes/RejoinPathPlanner.h"

#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"

namespace game {

namespace {

using engine::NavMesh;
using engine::NavMeshHit;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

constexpr float SampleSpacing = 20.0f; // m of mesh path per road sample at most
constexpr float NotSet = std::numeric_limits<float>::lowest();

} // namespace

RejoinPathPlanner::RejoinPathPlanner(engine::Transform* vehicle) : vehicle_(vehicle) {}

engine::Coroutine RejoinPathPlanner::Run(engine::Vector3 destination) {
    Located = false;
    PathTempStorage.clear();
    FinalPaths.clear();
    TemporaryPath.clearCorners();
    Destination = destination;
    RaycastHit hit;

    // Locating start and end: any failure ends the plan without a word.
    if (!vehicle_) co_return;
    if (!Physics::Raycast(vehicle_->position() + Vector3::up() * 5.0f, Vector3::down(), hit, 100.0f) ||
        !NavMesh::SamplePosition(hit.point, StartPointHitNav, 100.0f, NavMesh::AllAreas))
        co_return;
    co_await engine::nextFrame();
    if (!Physics::Raycast(Destination + Vector3::up() * 5.0f, Vector3::down(), hit, 100.0f) ||
        !NavMesh::SamplePosition(hit.point, EndPointHitNav, 100.0f, NavMesh::AllAreas))
        co_return;
    co_await engine::nextFrame();
    // A partial path (the end cannot be reached) is still a path: the plan runs as far as it goes and
    // still ends under the destination.
    if (!NavMesh::CalculatePath(StartPointHitNav.position, EndPointHitNav.position, NavMesh::AllAreas,
                                TemporaryPath) ||
        TemporaryPath.corners.empty())
        co_return;
    Located = true;
    co_await engine::nextFrame();

    // Road samples along the mesh path, every 20 m or less, snapped to the road surface. The last
    // corner is left out: the destination itself ends the plan.
    const int roadMask = engine::Layers::getMask({"Road"});
    LastPos = TemporaryPath.corners[0];
    for (i = 1; i < static_cast<int>(TemporaryPath.corners.size()); ++i) {
        const Vector3 corner = TemporaryPath.corners[i];
        WantedSplits = static_cast<int>(std::ceil(Vector3::distance(LastPos, corner) / SampleSpacing));
        LastY = NotSet;
        for (Split = 0; Split < WantedSplits; ++Split) {
            const float f =
                engine::Mathf::clamp01(static_cast<float>(Split) / static_cast<float>(WantedSplits));
            Vector3 probe = Vector3::lerp(LastPos, corner, f);
            if (LastY != NotSet) probe.y = LastY;
            if (Physics::Raycast(probe, Vector3::down(), hit, 50.0f, roadMask) ||
                Physics::Raycast(probe, Vector3::up(), hit, 50.0f, roadMask))
                probe = hit.point;
            NavMeshHit sample;
            if (NavMesh::SamplePosition(probe, sample, 50.0f, NavMesh::AllAreas)) {
                FinalPaths.push_back(sample.position);
                LastY = sample.position.y;
            } else {
                engine::Log::error("Failed to SamplePosition D:");
            }
            co_await engine::nextFrame();
        }
        LastPos = corner;
    }

    // A lane point per sample: find the near road edge, survey which side of it is off the road, then
    // put the point a quarter or three quarters of the way to the far edge.
    for (i = 0; i < static_cast<int>(FinalPaths.size()); ++i) {
        const Vector3 P = FinalPaths[i];
        NavMeshHit edge;
        if (!NavMesh::FindClosestEdge(P, edge, NavMesh::AllAreas) ||
            !NavMesh::SamplePosition(edge.position, ClosestEdge, 10.0f, NavMesh::AllAreas))
            continue;

        // While surveying, WantedSplits counts the off-road hits and LastY sums their angles.
        WantedSplits = 0;
        LastY = 0.0f;
        OffMeshPositions = Vector3::zero();
        // Each sample looks for its own far edge; one found for an earlier sample must not stop it.
        DiffEdgeFound = false;
        ForwardComparedToPrevious = PathTempStorage.empty()
                                        ? -vehicle_->forward()
                                        : (PathTempStorage.back() - ClosestEdge.position).normalized();

        for (Split = 0; Split < 360; Split += 30) {
            const Vector3 d = engine::Quaternion::angleAxis(static_cast<float>(Split), Vector3::up()) *
                              ForwardComparedToPrevious;
            if (Physics::Raycast(ClosestEdge.position + d * 2.0f + Vector3::up() * 5.0f, Vector3::down(), hit,
                                 50.0f)) {
                NavMeshHit onMesh;
                if (!NavMesh::SamplePosition(hit.point, onMesh, 1.0f, NavMesh::AllAreas)) {
                    OffMeshPositions += hit.point;
                    LastY += static_cast<float>(Split);
                    WantedSplits += 1;
                }
            } else {
                engine::Log::error("Failed to hit ground alignment raycast!");
            }
            co_await engine::nextFrame();
        }

        if (WantedSplits > 0) {
            MedianAngle = LastY / static_cast<float>(WantedSplits);
            Vector3 across = ClosestEdge.position - OffMeshPositions / static_cast<float>(WantedSplits);
            across.y = 0.0f;
            DirToOtherEdge = across.normalized();
        } else {
            // No off-road side seen: no way across is known, so this sample makes no lane point.
            MedianAngle = 0.0f;
            DirToOtherEdge = Vector3::zero();
        }

        for (Split = 1; Split <= 4 && !DiffEdgeFound && WantedSplits > 0; ++Split) {
            NavMeshHit probe, farEdge, Q;
            if (!NavMesh::SamplePosition(ClosestEdge.position + DirToOtherEdge * (5.0f * Split), probe, 5.0f,
                                         NavMesh::AllAreas) ||
                !NavMesh::FindClosestEdge(probe.position, farEdge, NavMesh::AllAreas) ||
                !NavMesh::SamplePosition(farEdge.position, Q, 10.0f, NavMesh::AllAreas))
                continue;
            if (Vector3::distance(Q.position, ClosestEdge.position) < 5.0f) continue;
            DiffEdgeFound = true;
            const float t = MedianAngle < 180.0f ? 0.25f : 0.75f;
            NavMeshHit lanePoint;
            if (NavMesh::SamplePosition(Vector3::lerp(ClosestEdge.position, Q.position, t), lanePoint, 15.0f,
                                        NavMesh::AllAreas)) {
                PathTempStorage.push_back(lanePoint.position);
                co_await engine::nextFrame();
            }
        }

        co_await engine::nextFrame();
        DirToOtherEdge = Vector3::zero();
        ClosestEdge = NavMeshHit{};
    }

    // The plan ends on the ground under the destination, lane points or not.
    if (Physics::Raycast(Destination + Vector3::up() * 3.0f, Vector3::down(), hit, 50.0f))
        PathTempStorage.push_back(hit.point);
    else
        engine::Log::error("Failed to raycast final point. Final point not added to path list!");
}

} // namespace game
