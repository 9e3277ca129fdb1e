#include "engine/physics/WheelFrictionCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

float WheelFrictionCurve::evaluate(float slip) const {
    float s = std::fabs(slip);
    float ext = std::max(extremumSlip, 1e-4f);
    if (s <= ext) {
        // Rising part: steepest at zero slip, flat at the extremum.
        float t = s / ext;
        return extremumValue * t * (2.0f - t);
    }
    float asym = std::max(asymptoteSlip, ext + 1e-4f);
    if (s >= asym) return asymptoteValue;
    float t = (s - ext) / (asym - ext);
    t = t * t * (3.0f - 2.0f * t);
    return extremumValue + (asymptoteValue - extremumValue) * t;
}

} // namespace engine
