#pragma once

namespace engine {

// Tyre friction as a function of slip: rises from 0 to (extremumSlip, extremumValue), falls to
// (asymptoteSlip, asymptoteValue) and stays there. The force is value × stiffness × the wheel's load,
// so values are friction coefficients. Forward slip is a slip ratio, sideways slip an angle in radians.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // Coefficient (before stiffness) at |slip|.
    float evaluate(float slip) const;

    static WheelFrictionCurve forwardDefault() { return {0.4f, 1.0f, 0.8f, 0.5f, 1.0f}; }
    static WheelFrictionCurve sidewaysDefault() { return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; }
};

} // namespace engine
