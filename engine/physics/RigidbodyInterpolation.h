#pragma once

namespace engine {

// How a Rigidbody's drawn pose relates to its physics steps (values as in scene files). The flag is
// kept by the body (its previous pose is recorded for drawing); transforms get each step's pose.
enum class RigidbodyInterpolation {
    None = 0,
    Interpolate = 1,
    Extrapolate = 2,
};

} // namespace engine
