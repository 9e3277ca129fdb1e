#pragma once

namespace engine {

// How a Rigidbody's drawn pose relates to its physics steps (values as in scene files). Between steps
// the transform of an Interpolate body shows the pose a step behind, lerped between the last two
// steps; an Extrapolate one carries the last step's motion on; a None one shows the last step's pose.
enum class RigidbodyInterpolation {
    None = 0,
    Interpolate = 1,
    Extrapolate = 2,
};

} // namespace engine
