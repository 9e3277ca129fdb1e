#pragma once
// Self-righting: a vehicle that has been upside down or on its side (up.y not above 0) and slower
// than velocityThreshold for waitTime seconds of game time is lifted 1 m and put back on its
// wheels, keeping its heading.

#include "engine/core/Component.h"

namespace game {

class ResetRotation : public engine::Component {
public:
    static constexpr float kLift = 1.0f; // m the vehicle is lifted when righted

    float waitTime = 3.0f;          // s a vehicle may stay upside down and slow
    float velocityThreshold = 1.0f; // m/s above which the vehicle counts as moving
    float lastOkTime = 0.0f;        // game time of the last upright or moving frame

    void start() override;
    void update() override;
    void RightCar();
};

} // namespace game
