#pragma once
// Bakes a triangle soup into navigation tiles with Recast; tiles are independent, so they build in parallel.

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshTileSet.h"

namespace engine {

class NavMeshTileBuilder {
public:
    // Settings out of range are clamped to usable values (with a logged warning).
    static NavMeshBuildSettings sanitized(const NavMeshBuildSettings& settings);

    // Bad triangles (indices out of range, non-finite vertices) are logged and skipped.
    static NavMeshTileSet build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
};

} // namespace engine
