#pragma once
// The body of one car as continuous functions of the position along it: plan width, underside,
// top line and the cabin over it. The mesh and the livery are both sampled from it.
//
// f is the position along the car from the tail (0) to the nose (1); t the angle round a
// cross-section (radians, 0 at the middle of the underside, pi/2 on the right flank, pi on top).

#include "engine/core/Math.h"
#include "tools/cargen/CarSpec.h"

namespace cargen {

class CarBodyShape {
public:
    explicit CarBodyShape(const CarSpec& spec) : s_(spec) {}

    const CarSpec& spec() const { return s_; }
    float z(float f) const { return (f - 0.5f) * s_.length; }

    float halfWidth(float f) const;
    float bottom(float f) const;
    float top(float f) const;
    // A point of the body shell's cross-section at f.
    engine::Vector3 shell(float f, float t) const;

    float cabinBase(float f) const; // where the cabin sits on the shell (slightly sunk into it)
    float cabinTop(float f) const;
    float cabinHalfWidth(float f) const;
    engine::Vector3 cabin(float f, float t) const;

    // Arc length (m) of the shell's and the cabin's cross-section in the middle of the car.
    float shellPerimeter() const;
    float cabinPerimeter() const;

private:
    CarSpec s_;
};

} // namespace cargen
