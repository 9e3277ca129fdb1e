/*
 * Plain value storage for one car's control state, with no behaviour of its own beyond reflection.
 * The defaults describe a car at rest: no throttle, no steering, no brake and no wish to reverse.
 * reflectRecord ties every member to a string name, so the engine's field code can handle the
 * record without knowing its layout.
 */
#pragma once
// The driver commands and measurements a traffic car computes each frame.

#include "engine/core/FieldCodec.h"

namespace game {

struct AICarInputs {
    // Direction and braking are separate commands: a negative value asks for reverse drive, while
    // stopping is left to InputBrake.
    float InputAcceleration = 0.0f; // -1..1, negative drives backwards
    float InputBrake = 0.0f;        // 0 or 1
    float InputHorizontal = 0.0f;   // -1..1, positive steers right
    float InputVertical = 0.0f;
    float InputNitro = 0.0f;
    bool IsHandbrakeActive = false;
    // Because of the sign, a test of how fast the car moves needs the magnitude: -30 is below 5,
    // yet it is the faster motion.
    float Speed = 0.0f; // miles per hour, signed
    float SpeedPercent = 0.0f;
    float WantedRPM = 0.0f;
    float RPMPercent = 0.0f;
    float RaycastHorizontalAdjustment = 0.0f;
    float RaycastSpeedAdjustment = 0.0f;
    bool WantToReverse = false;
    float WantToReverseTimer = 0.0f; // seconds

    // A new member needs its own entry here, or the field code does not see it.
    static void reflectRecord(engine::RecordFields<AICarInputs>& r) {
        r.field("InputAcceleration", &AICarInputs::InputAcceleration)
            .field("InputBrake", &AICarInputs::InputBrake)
            .field("InputHorizontal", &AICarInputs::InputHorizontal)
            .field("InputVertical", &AICarInputs::InputVertical)
            .field("InputNitro", &AICarInputs::InputNitro)
            .field("IsHandbrakeActive", &AICarInputs::IsHandbrakeActive)
            .field("Speed", &AICarInputs::Speed)
            .field("SpeedPercent", &AICarInputs::SpeedPercent)
            .field("WantedRPM", &AICarInputs::WantedRPM)
            .field("RPMPercent", &AICarInputs::RPMPercent)
            .field("RaycastHorizontalAdjustment", &AICarInputs::RaycastHorizontalAdjustment)
            .field("RaycastSpeedAdjustment", &AICarInputs::RaycastSpeedAdjustment)
            .field("WantToReverse", &AICarInputs::WantToReverse)
            .field("WantToReverseTimer", &AICarInputs::WantToReverseTimer);
    }
};

} // namespace game
