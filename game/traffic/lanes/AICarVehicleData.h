#pragma once
// A knocked traffic car's path-following state on its way back to its lane.

#include <optional>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshPath.h"

namespace game {

struct AICarVehicleData {
    // The navigation path from the car to GeneratedPath[CurPathId]; none until one is made.
    std::optional<engine::NavMeshPath> Path;
    std::vector<engine::Vector3> GeneratedPath;
    int CurPathId = 0;
    int CornerId = 0;
    bool HasReachedDestination = false;
    bool HasPathGenerated = false;
    float DistanceToReachWaypoint = 15.0f; // metres

    // Path is left out: it is a live mesh query, made again whenever it is missing.
    static void reflectRecord(engine::RecordFields<AICarVehicleData>& r) {
        r.field("GeneratedPath", &AICarVehicleData::GeneratedPath)
            .field("CurPathId", &AICarVehicleData::CurPathId)
            .field("CornerId", &AICarVehicleData::CornerId)
            .field("HasReachedDestination", &AICarVehicleData::HasReachedDestination)
            .field("HasPathGenerated", &AICarVehicleData::HasPathGenerated)
            .field("DistanceToReachWaypoint", &AICarVehicleData::DistanceToReachWaypoint);
    }
};

} // namespace game
