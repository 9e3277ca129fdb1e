/*
 * fixedUpdate turns the body's forward speed into steering, motor and brake inputs for the wheels
 * at or below this object, and update copies the poses they report to their visuals.
 */
#include "engine/physics/YardDriver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

float YardDriver::speed() const {
    const Rigidbody* rb = getComponent<Rigidbody>();
    return rb ? Vector3::dot(rb->velocity(), transform()->forward()) : 0.0f;
}

void YardDriver::fixedUpdate() {
    const float v = speed();
    for (WheelCollider* w : gameObject()->getComponentsInChildren<WheelCollider>()) {
        // A wheel at exactly z = 0 counts as rear, so it is driven and never steered.
        const bool front = transform()->inverseTransformPoint(w->transform()->position()).z > 0.0f;
        w->setSteerAngle(front ? steerAngle : 0.0f);
        // With targetSpeed 6, a body at 6.5 m/s gets neither torque and coasts, which keeps motor
        // and brake from alternating.
        w->setMotorTorque(!front && v < targetSpeed ? motorTorque : 0.0f);
        w->setBrakeTorque(v > targetSpeed + 1.0f ? brakeTorque : 0.0f);
    }
}

void YardDriver::update() {
    for (WheelCollider* w : gameObject()->getComponentsInChildren<WheelCollider>()) {
        Transform* wheel = w->transform();
        if (wheel->childCount() == 0) continue;
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        wheel->getChild(0)->setPositionAndRotation(p, q);
    }
}

void YardDriver::onTriggerEnter(Collider*) {
    ++gatesPassed;
}

} // namespace engine
