#pragma once
// The small shared meshes of the cars: the road wheel and the steering wheel.

#include <memory>

#include "engine/render/Mesh.h"

namespace cargen {

class PartMeshes {
public:
    // "carwheel": radius 1, width 1 along x, centred. Sub-mesh 0 the tyre and the dark parts of the
    // rim, sub-mesh 1 the bright spokes (so its spin shows). Scale it by (width, radius, radius).
    static std::shared_ptr<engine::Mesh> wheel();
    // "steeringwheel": a rim of radius 1 in the xz plane round its column (+y, towards the driver)
    // with a hub and three spokes; scale it to size. It turns about its local y axis.
    static std::shared_ptr<engine::Mesh> steeringWheel();
};

} // namespace cargen
