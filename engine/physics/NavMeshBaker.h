#pragma once
// Gathers a scene's walkable geometry for the navigation bake: the world-space triangles of every
// active MeshCollider and BoxCollider, and of every MeshFilter mesh, on objects of one layer.

#include <filesystem>
#include <memory>

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshGeometry.h"

namespace engine {

class World;

class NavMeshBaker {
public:
    // A mesh used by both a MeshFilter and a MeshCollider of one object counts once.
    static NavMeshGeometry collectGeometry(const World& world, int layer);
    // Bakes (or loads from cacheDir) the geometry of `layer`, logging how long it took; null when the
    // layer has no geometry.
    static std::shared_ptr<NavMeshData> bake(const World& world, int layer,
                                             const NavMeshBuildSettings& settings,
                                             const std::filesystem::path& cacheDir);
};

} // namespace engine
