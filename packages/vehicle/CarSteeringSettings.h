#pragma once

#include "engine/core/FieldCodec.h"

namespace vehicle {

// Speed-sensitive steering: full lock at rest, less and less towards highSpeedKmh.
struct CarSteeringSettings {
    float lowSpeedAngle = 36.0f; // degrees of lock at rest
    float highSpeedAngle = 9.0f; // degrees of lock at highSpeedKmh and above
    float highSpeedKmh = 110.0f; // km/h
    float steerRate = 3.5f;      // 1/s: how fast the wheel follows the input
    float returnRate = 5.0f;     // 1/s: how fast it centres when let go
    float driftLock = 40.0f;     // degrees of lock kept while sliding, so the player can counter-steer

    static void reflectRecord(engine::RecordFields<CarSteeringSettings>& r) {
        r.field("lowSpeedAngle", &CarSteeringSettings::lowSpeedAngle)
            .field("highSpeedAngle", &CarSteeringSettings::highSpeedAngle)
            .field("highSpeedKmh", &CarSteeringSettings::highSpeedKmh)
            .field("steerRate", &CarSteeringSettings::steerRate)
            .field("returnRate", &CarSteeringSettings::returnRate)
            .field("driftLock", &CarSteeringSettings::driftLock);
    }
};

} // namespace vehicle
