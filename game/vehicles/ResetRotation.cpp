#include "game/vehicles/ResetRotation.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

void ResetRotation::start() {
    // A vehicle that arrives mid-game gets its full grace time, not one counted from game start.
    lastOkTime = engine::Time::time();
}

void ResetRotation::update() {
    const float now = engine::Time::time();
    engine::Rigidbody* rb = getComponent<engine::Rigidbody>();
    const float speed = rb ? rb->velocity().magnitude() : 0.0f;
    if (transform()->up().y > 0.0f || speed > velocityThreshold) lastOkTime = now;
    if (now > lastOkTime + waitTime) {
        RightCar();
        // At most one righting per waitTime, even if the vehicle lands badly again.
        lastOkTime = now;
    }
}

void ResetRotation::RightCar() {
    engine::Transform* t = transform();
    Vector3 forward = t->forward();
    // Standing on its nose or tail the forward direction has no heading left: take it from the roof.
    if (Vector3(forward.x, 0.0f, forward.z).magnitude() < 1e-3f) {
        const Vector3 up = t->up();
        forward = forward.y < 0.0f ? up : up * -1.0f;
        forward.y = 0.0f;
        if (forward.magnitude() < 1e-3f) forward = Vector3::forward();
    }
    const Vector3 position = t->position() + Vector3::up() * kLift;
    const Quaternion rotation = Quaternion::lookRotation(forward.normalized(), Vector3::up());
    if (engine::Rigidbody* rb = getComponent<engine::Rigidbody>()) {
        rb->setPosition(position);
        rb->setRotation(rotation);
    } else {
        t->setPositionAndRotation(position, rotation);
    }
}

} // namespace game
