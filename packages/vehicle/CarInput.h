#pragma once

namespace vehicle {

// What the driver asks of the car in one physics step.
struct CarInput {
    float throttle = 0.0f; // 0..1
    float brake = 0.0f;    // 0..1; at a standstill, holding it engages reverse
    float steer = 0.0f;    // -1 full left .. 1 full right
    bool handbrake = false;
};

} // namespace vehicle
