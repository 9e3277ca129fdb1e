#pragma once
// The test yard's driver: holds a four-wheeled body on a steady circle by driving its rear wheels
// up to a target speed with the front wheels at a fixed steering angle, and moves each wheel's first
// child to the wheel's world pose so the wheels can be seen turning.

#include "engine/core/Component.h"

namespace engine {

class Collider;

class YardDriver : public Component {
public:
    float motorTorque = 400.0f; // N·m on each rear wheel while below targetSpeed
    float brakeTorque = 600.0f; // N·m on each wheel while more than 1 m/s above targetSpeed
    float steerAngle = 15.0f;   // degrees on the front wheels, positive turns right
    float targetSpeed = 6.0f;   // m/s
    int gatesPassed = 0;        // trigger volumes the body has entered

    // m/s along the body's forward axis.
    float speed() const;

    void fixedUpdate() override;
    void update() override;
    void onTriggerEnter(Collider* other) override;
};

} // namespace engine
