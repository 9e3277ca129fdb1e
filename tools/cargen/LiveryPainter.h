#pragma once
// Paints a car's factory livery into its body texture: for every texel it finds the point of the
// body that texel lands on (through the same shape and UV layout the mesh uses), then colours it by
// the car's pattern in car-frame metres, so stripes run straight and numbers read the right way
// round on both flanks. Nose and tail panels get their lights.

#include "engine/image/Image.h"
#include "tools/cargen/CarBodyShape.h"

namespace cargen {

class LiveryPainter {
public:
    static constexpr int kSize = 1024;
    // A kSize x kSize RGB image, rows top-down.
    static engine::Image paint(const CarBodyShape& shape);
};

} // namespace cargen
