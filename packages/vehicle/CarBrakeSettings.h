#pragma once

#include "engine/core/FieldCodec.h"

namespace vehicle {

// Foot brake and handbrake. The handbrake locks the rear wheels and takes away rear side grip, which
// is what throws the tail out to start a drift.
struct CarBrakeSettings {
    float brakeTorque = 2800.0f;     // N·m per wheel at full pedal, before the front/rear split
    float frontBias = 0.6f;          // share of the braking done by the front axle
    bool abs = true;                 // ease a wheel's brake when it starts to lock
    float absSlip = 0.25f;           // forward slip at which it eases
    float handbrakeTorque = 4500.0f; // N·m on each rear wheel
    float handbrakeRearGrip = 0.45f; // rear side grip (share of normal) while the handbrake is held
    float gripRecovery = 1.6f;       // 1/s: how fast the rear grip comes back after it

    static void reflectRecord(engine::RecordFields<CarBrakeSettings>& r) {
        r.field("brakeTorque", &CarBrakeSettings::brakeTorque)
            .field("frontBias", &CarBrakeSettings::frontBias)
            .field("abs", &CarBrakeSettings::abs)
            .field("absSlip", &CarBrakeSettings::absSlip)
            .field("handbrakeTorque", &CarBrakeSettings::handbrakeTorque)
            .field("handbrakeRearGrip", &CarBrakeSettings::handbrakeRearGrip)
            .field("gripRecovery", &CarBrakeSettings::gripRecovery);
    }
};

} // namespace vehicle
