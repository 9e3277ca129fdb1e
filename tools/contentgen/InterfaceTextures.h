#pragma once
// Sprites for the interface, with transparent backgrounds: buttons and panels, HUD parts (drift gauge
// ring, fuel bar), icons, the decal catalogue of the paint mode ("flamea" and friends), the paint brush
// and the paint cursors.

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {

class InterfaceTextures {
public:
    static void writeAll(ContentOutput& out);
    // The decal sprites in catalogue order.
    static const char* const kDecals[];
    static const int kDecalCount;
};

} // namespace contentgen
