#pragma once
// Everything a wheel collider is created with; every field has a usable default.

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {

struct WheelDef {
    // Top of the suspension (wheel centre when fully compressed), m, in the body's frame.
    Vector3 center;
    // Wheel frame in the body's frame: the suspension runs along its -y, the wheel rolls along its +z.
    Quaternion rotation;
    float radius = 0.5f;             // m
    float suspensionDistance = 0.3f; // m of travel below center
    JointSpring suspensionSpring;
    float mass = 20.0f;             // kg; spin inertia is mass × radius² / 2
    float wheelDampingRate = 0.25f; // N·m·s: spin damping
    WheelFrictionCurve forwardFriction = WheelFrictionCurve::forwardDefault();
    WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::sidewaysDefault();
    float motorTorque = 0.0f; // N·m, positive drives forward
    float brakeTorque = 0.0f; // N·m, >= 0
    float steerAngle = 0.0f;  // degrees about the wheel's up axis, positive turns right
    int layer = 0;            // the ground it rolls on is filtered through the layer collision matrix
    bool enabled = true;
    int64_t userId = 0;
};

} // namespace engine
