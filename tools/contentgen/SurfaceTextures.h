#pragma once
// Textures of the world's surfaces: roads with their markings, ground, water, sky, facades, roofs,
// signs, billboards and the showroom's floor and walls. Tiling textures wrap seamlessly.

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {

class SurfaceTextures {
public:
    static void writeAll(ContentOutput& out);
};

} // namespace contentgen
