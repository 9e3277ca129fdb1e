#pragma once
// A baked, tiled navigation mesh and the queries on it. Queries share one search state, so they are
// for the main thread only (as all game code is).

#include <filesystem>
#include <memory>
#include <string>

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

struct NavMeshTileSet;

class NavMeshData {
public:
    // Never null: bad input is logged and skipped, and at worst the mesh is empty (every query misses).
    static std::shared_ptr<NavMeshData> bake(const NavMeshGeometry& geometry,
                                             const NavMeshBuildSettings& settings = {});
    // Loads <cacheDir>/navmesh-<hash of input>.bin when it is there and sound; otherwise bakes and
    // writes it. A damaged file is logged as an error and replaced by a fresh bake.
    static std::shared_ptr<NavMeshData> bakeCached(const NavMeshGeometry& geometry,
                                                   const NavMeshBuildSettings& settings,
                                                   const std::filesystem::path& cacheDir);
    static std::string cacheFileName(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);

    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    bool empty() const;
    int tileCount() const;
    int polygonCount() const;
    bool loadedFromCache() const;
    const NavMeshBuildSettings& settings() const;

    // Nearest mesh point within maxDistance (m, straight line) of source, on the mesh surface.
    bool samplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) const;
    // Nearest boundary edge from the mesh point under source; hit.normal points from the edge into the mesh.
    bool findClosestEdge(Vector3 source, NavMeshHit& hit, int areaMask) const;
    // Start and end must lie on the mesh (within about an agent radius and an agent height), else the
    // path is invalid and this returns false. An unreachable end gives a partial path.
    bool calculatePath(Vector3 start, Vector3 end, int areaMask, NavMeshPath& path) const;

private:
    struct Impl;
    explicit NavMeshData(std::unique_ptr<Impl> impl);
    static std::shared_ptr<NavMeshData> assemble(NavMeshTileSet&& tiles, const NavMeshBuildSettings& settings,
                                                 bool fromCache, std::string& error);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
