#pragma once

namespace engine {

// How addForce and its relatives interpret their vector (values as in scene files).
// Force and Acceleration act over the next step (scaled by its dt); Impulse and VelocityChange act at
// once, at the next step. Acceleration and VelocityChange ignore the mass (and, for torques, the inertia).
enum class ForceMode {
    Force = 0,          // N (torques: N·m)
    Impulse = 1,        // N·s (torques: N·m·s)
    VelocityChange = 2, // m/s (torques: rad/s)
    Acceleration = 5,   // m/s² (torques: rad/s²)
};

} // namespace engine
