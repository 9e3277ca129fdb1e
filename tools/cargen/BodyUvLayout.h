#pragma once
// Where each part of a generated car body lies in its livery texture (UV 0..1, v up). No two points
// of the surface share texels, so a painted stroke lands on exactly one place of the car.
//
//   side   the body shell, unrolled: u runs round the cross-section from the middle of the underside
//          (0) up the right flank (0.25) over the top (0.5) and down the left flank (0.75) back to
//          the underside (1), by arc length; v runs from the tail (bottom of the island) to the nose
//   cabin  the greenhouse the same way (roof at u 0.5), from its rear end to the windscreen base
//   front  the nose panel seen from the front; rear: the tail panel seen from behind

#include "engine/core/Math.h"

namespace cargen {

struct BodyUvLayout {
    static constexpr engine::Rect side{0.0f, 0.004f, 1.0f, 0.592f};
    static constexpr engine::Rect cabin{0.0f, 0.612f, 1.0f, 0.18f};
    static constexpr engine::Rect front{0.02f, 0.81f, 0.46f, 0.18f};
    static constexpr engine::Rect rear{0.52f, 0.81f, 0.46f, 0.18f};
};

} // namespace cargen
