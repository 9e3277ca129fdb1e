#pragma once
// The baked-tile cache on disk: <cacheDir>/navmesh-<hash>.bin, keyed by a hash of the bake input.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshTileSet.h"

namespace engine {

class NavMeshCacheFile {
public:
    // Hash of everything that changes the bake result: vertices, indices, areas, settings, format.
    static uint64_t inputHash(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    // "navmesh-<16 hex digits>.bin"
    static std::string fileName(uint64_t hash);

    // False with a reason when the file is missing, truncated, damaged or made for another input.
    static bool read(const std::filesystem::path& file, uint64_t expectedHash, NavMeshTileSet& tiles,
                     std::string& error);
    // Writes through a temporary file and a rename, so a crash never leaves half a cache file.
    static bool write(const std::filesystem::path& file, uint64_t hash, const NavMeshTileSet& tiles,
                      std::string& error);
};

} // namespace engine
