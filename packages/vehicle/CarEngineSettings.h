#pragma once

#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace vehicle {

// The engine: torque against rpm, idle and rev limit.
struct CarEngineSettings {
    float maxTorque = 380.0f; // N·m at peakRpm
    float peakRpm = 4500.0f;  // rpm of the torque peak
    float idleRpm = 900.0f;   // rpm
    float maxRpm = 7000.0f;   // rpm: the limiter cuts the torque here
    // Points (rpm, share of maxTorque), rising rpm; empty: a curve built from the values above.
    std::vector<engine::Vector2> torqueCurve;
    float rpmResponse = 8.0f;    // 1/s: how fast the rpm follows the wheels and the throttle
    float engineBraking = 0.12f; // share of maxTorque holding the car back with the throttle shut
    float launchRpm = 0.7f;      // share of peakRpm the clutch slips up to when pulling away

    // Torque share 0..1 at `rpm`.
    float torqueShare(float rpm) const;

    static void reflectRecord(engine::RecordFields<CarEngineSettings>& r) {
        r.field("maxTorque", &CarEngineSettings::maxTorque)
            .field("peakRpm", &CarEngineSettings::peakRpm)
            .field("idleRpm", &CarEngineSettings::idleRpm)
            .field("maxRpm", &CarEngineSettings::maxRpm)
            .field("torqueCurve", &CarEngineSettings::torqueCurve)
            .field("rpmResponse", &CarEngineSettings::rpmResponse)
            .field("engineBraking", &CarEngineSettings::engineBraking)
            .field("launchRpm", &CarEngineSettings::launchRpm);
    }
};

} // namespace vehicle
