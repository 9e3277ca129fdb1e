#pragma once
// Illustrations: menu backgrounds, loading pictures, story pages and the driver-selection portraits,
// painted from simple shapes (skies, hills, roads in perspective, car silhouettes).

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {

class PictureTextures {
public:
    static void writeAll(ContentOutput& out);
};

} // namespace contentgen
