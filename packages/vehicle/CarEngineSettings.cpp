/*
 * Finds the torque share at an rpm by linear interpolation between curve points, holding the end
 * values beyond them.
 */
#include "packages/vehicle/CarEngineSettings.h"

#include <algorithm>

namespace vehicle {

float CarEngineSettings::torqueShare(float rpm) const {
    const std::vector<engine::Vector2> fallback{
        {idleRpm, 0.55f}, {0.6f * peakRpm, 0.86f}, {peakRpm, 1.0f}, {maxRpm, 0.72f}};
    const std::vector<engine::Vector2>& curve = torqueCurve.empty() ? fallback : torqueCurve;
    if (curve.empty()) return 0.0f;
    if (rpm <= curve.front().x) return curve.front().y;
    for (size_t i = 1; i < curve.size(); ++i) {
        if (rpm <= curve[i].x) {
            const float span = curve[i].x - curve[i - 1].x;
            // With the default settings, 3600 rpm lies between 2700 and 4500, so a = 0.5 and the
            // share is 0.93.
            const float a = span > 0.0f ? (rpm - curve[i - 1].x) / span : 1.0f;
            return curve[i - 1].y + (curve[i].y - curve[i - 1].y) * a;
        }
    }
    return curve.back().y;
}

} // namespace vehicle
