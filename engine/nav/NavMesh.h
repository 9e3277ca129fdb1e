#pragma once
// The game's view of navigation, shaped like Unity's NavMesh class: static queries on the active mesh.
// The scene loader bakes (or loads the cached) mesh of a scene and makes it active.

#include <memory>

#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // Null clears it; every query then misses.
    static void setActive(std::shared_ptr<NavMeshData> data);
    static const std::shared_ptr<NavMeshData>& active();

    // Names kept as the game code calls them.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    static bool FindClosestEdge(Vector3 sourcePosition, NavMeshHit& hit, int areaMask);
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask,
                              NavMeshPath& path);
};

} // namespace engine
