#pragma once

namespace engine {

// Suspension spring of a wheel collider.
struct JointSpring {
    float spring = 35000.0f; // N/m
    float damper = 4500.0f;  // N·s/m
    // Rest point along the suspension travel: 0 fully compressed, 1 fully extended. Under the wheel's
    // share of the body's weight (its sprung mass) the suspension settles here.
    float targetPosition = 0.5f;
};

} // namespace engine
