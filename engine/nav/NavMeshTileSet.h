#pragma once
// The baked tiles of a navigation mesh, as the bake makes them and the cache file stores them.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct NavMeshTileSet {
    struct Tile {
        int x = 0, y = 0;          // tile grid coordinates (y runs along world z)
        std::vector<uint8_t> data; // one Detour tile, exactly as the bake produced it
    };

    Vector3 origin;        // world position of the grid corner (minimum x and z)
    float tileSize = 0.0f; // m; edge length of a tile
    std::vector<Tile> tiles;
};

} // namespace engine
