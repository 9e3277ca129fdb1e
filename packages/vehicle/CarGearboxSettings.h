#pragma once

#include <vector>

#include "engine/core/FieldCodec.h"

namespace vehicle {

// The automatic gearbox.
struct CarGearboxSettings {
    std::vector<float> gearRatios{3.4f, 2.3f, 1.7f, 1.32f, 1.08f, 0.9f}; // first gear up
    float reverseRatio = 3.2f;
    float finalDrive = 4.4f;
    float upshiftRpm = 6300.0f;   // rpm: shift up above this (capped just under the limiter)
    float downshiftRpm = 3000.0f; // rpm: shift down below this
    float shiftTime = 0.2f;       // s without drive while a shift happens
    float efficiency = 0.9f;      // share of the engine torque reaching the wheels

    static void reflectRecord(engine::RecordFields<CarGearboxSettings>& r) {
        r.field("gearRatios", &CarGearboxSettings::gearRatios)
            .field("reverseRatio", &CarGearboxSettings::reverseRatio)
            .field("finalDrive", &CarGearboxSettings::finalDrive)
            .field("upshiftRpm", &CarGearboxSettings::upshiftRpm)
            .field("downshiftRpm", &CarGearboxSettings::downshiftRpm)
            .field("shiftTime", &CarGearboxSettings::shiftTime)
            .field("efficiency", &CarGearboxSettings::efficiency);
    }
};

} // namespace vehicle
