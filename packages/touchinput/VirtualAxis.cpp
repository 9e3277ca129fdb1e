/*
 * Stores non-finite input as 0 before clamping, because std::clamp would pass NaN through, and
 * derives the sign on demand.
 */
#include "packages/touchinput/VirtualAxis.h"

#include <algorithm>
#include <cmath>

namespace touchinput {

void VirtualAxis::update(float value) {
    value_ = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

float VirtualAxis::rawValue() const {
    return value_ > 0.0f ? 1.0f : (value_ < 0.0f ? -1.0f : 0.0f);
}

} // namespace touchinput
