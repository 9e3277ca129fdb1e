#pragma once
// Everything that makes one of the player's cars what it is: body shape, wheels, handling and
// factory livery. The body mesh, the livery texture and the car template are all made from it, so
// the three always agree (wheel places, seat places, which material slot carries the livery).
//
// Car frame: origin on the ground under the middle of the car, x right, y up, z forward (metres).

#include <string>

#include "engine/core/Math.h"

namespace cargen {

struct CarSpec {
    int index = 0;
    std::string label; // what kind of car it is, for the template's comment and the report

    // Body (m). The top line runs from hoodHeight at the nose to beltHeight along the doors to
    // trunkHeight at the tail; the cabin sits on it between cabinStart and cabinEnd (fractions of
    // the length from the tail), at full roofHeight between roofStart and roofEnd.
    float length = 4.3f;
    float width = 1.8f;
    float clearance = 0.28f;
    float beltHeight = 0.95f;
    float hoodHeight = 0.85f;
    float trunkHeight = 0.9f;
    float roofHeight = 1.38f;
    float cabinStart = 0.25f;
    float roofStart = 0.42f;
    float roofEnd = 0.62f;
    float cabinEnd = 0.72f;
    float cabinWidth = 0.86f; // cabin width at the beltline, fraction of the body width
    float noseTaper = 0.18f;  // plan-view narrowing at the nose, fraction of the width
    float tailTaper = 0.1f;   // the same at the tail
    float roundness = 4.0f;   // cross-section superellipse exponent: 2 round, 6 boxy

    // Wheels (m).
    float wheelRadius = 0.33f;
    float wheelWidth = 0.24f;
    float frontAxle = 1.3f; // z of the front axle
    float rearAxle = -1.3f; // z of the rear axle

    // Handling.
    float mass = 1300.0f;     // kg
    float maxTorque = 380.0f; // N·m at peakRpm
    float peakRpm = 4500.0f;
    float maxRpm = 7000.0f;
    float topSpeedKmh = 200.0f;
    float frontTorqueShare = 0.0f; // 0 rear-wheel drive .. 0.5 even four-wheel drive
    float grip = 1.0f;             // tyre friction scale
    float steerLow = 36.0f;        // degrees of steering lock at rest
    float steerHigh = 9.0f;        // degrees at high speed
    float handbrakeGrip = 0.45f;   // rear side grip while the handbrake is held

    // Livery. The body renderer's material list holds [paint, glass, trim] rotated so the paint
    // sits at materialIndex.
    engine::Color base;
    engine::Color accent;
    engine::Color accent2;
    int pattern = 0;
    int materialIndex = 0;
};

} // namespace cargen
