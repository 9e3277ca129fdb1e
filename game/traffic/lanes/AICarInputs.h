#pragma once
// The driver commands and measurements a traffic car computes each frame.

namespace game {

struct AICarInputs {
    float InputAcceleration = 0.0f; // -1..1, negative drives backwards
    float InputBrake = 0.0f;        // 0 or 1
    float InputHorizontal = 0.0f;   // -1..1, positive steers right
    float InputVertical = 0.0f;
    float InputNitro = 0.0f;
    bool IsHandbrakeActive = false;
    float Speed = 0.0f; // miles per hour, signed
    float SpeedPercent = 0.0f;
    float WantedRPM = 0.0f;
    float RPMPercent = 0.0f;
    float RaycastHorizontalAdjustment = 0.0f;
    float RaycastSpeedAdjustment = 0.0f;
    bool WantToReverse = false;
    float WantToReverseTimer = 0.0f; // seconds
};

} // namespace game
