#pragma once
// Scene-wide drawing settings.

#include "engine/core/Math.h"

namespace engine {

class RenderSettings {
public:
    // Light every lit surface gets from all around, added to the directional light.
    static Color ambientLight();
    static void setAmbientLight(Color c);
    static void reset();
};

} // namespace engine
