/*
 * Owns the choice of the current car and swaps it on request. start() and the next and previous
 * actions all go through spawn(), which wraps carIndex, creates the new car, removes the old one,
 * and only then records the new one in car_. Both controller() and resetCar() work from that
 * reference and do nothing useful until a spawn has succeeded. update() maps the keys to these
 * actions.
 */
#include "packages/vehicle/VehicleSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/CarCamera.h"
#include "packages/vehicle/CarController.h"

namespace vehicle {

using engine::Quaternion;
using engine::Vector3;

// Looked up on each call, so the result follows a car swap. Null when there is no car or it has no
// CarController.
CarController* VehicleSpawner::controller() const {
    engine::GameObject* go = car_.get();
    return go ? go->getComponent<CarController>() : nullptr;
}

void VehicleSpawner::start() {
    spawn();
}

bool VehicleSpawner::spawn() {
    // C++ remainders keep the sign of the dividend, hence the added carCount. With 13 cars, -1
    // gives -1, then 12, then 12, and 13 gives 0. With a carCount of zero or less the index is
    // used as it stands.
    if (carCount > 0) carIndex = ((carIndex % carCount) + carCount) % carCount;
    const std::string name = templatePrefix + std::to_string(carIndex);
    if (!engine::Resources::hasTemplate(name)) {
        engine::Log::error("VehicleSpawner: no car template \"" + name + "\"");
        return false;
    }
    engine::Transform* at = spawnPoint.get() ? spawnPoint.get() : transform();
    const Vector3 position = at->position();
    const Quaternion rotation = at->rotation();
    // Created before the old car is touched, so a failure here leaves the old car in place.
    engine::GameObject* created = engine::Resources::instantiate(name);
    if (!created) return false;
    if (engine::GameObject* old = car_.get()) {
        // Out of the simulation at once: the new car must not meet the old one in the next step.
        old->setActive(false);
        gameObject()->world()->destroy(old);
    }
    created->transform()->setPositionAndRotation(position, rotation);
    // The body gets the same pose as the transform, so that physics and scene agree on where the
    // car starts.
    if (auto* rb = created->getComponent<engine::Rigidbody>()) {
        rb->setPosition(position);
        rb->setRotation(rotation);
    }
    car_ = engine::Ref<engine::GameObject>(created);
    if (CarCamera* cam = camera.get()) {
        cam->setTarget(created->transform());
        cam->snap();
    }
    return true;
}

void VehicleSpawner::nextCar() {
    // carIndex keeps its new value even if spawn() fails, so the next press moves on to the
    // following template.
    ++carIndex;
    spawn();
}

void VehicleSpawner::previousCar() {
    --carIndex;
    spawn();
}

void VehicleSpawner::resetCar() {
    engine::GameObject* go = car_.get();
    if (!go) return;
    if (CarController* c = go->getComponent<CarController>()) c->repair();
    engine::Transform* t = go->transform();
    // Only the heading is kept. A car standing on its nose has forward (0,-1,0), which projects to
    // zero and gives no direction, so the world's forward is used instead.
    const Vector3 forward = Vector3::projectOnPlane(t->forward(), Vector3::up());
    const Quaternion upright = Quaternion::lookRotation(
        forward.sqrMagnitude() > 1e-6f ? forward : Vector3::forward(), Vector3::up());
    const Vector3 position = t->position() + Vector3{0, 1.0f, 0};
    if (auto* rb = go->getComponent<engine::Rigidbody>()) {
        // Both velocities are cleared, or the car would carry its old motion and spin into the new
        // pose.
        rb->setVelocity(Vector3::zero());
        rb->setAngularVelocity(Vector3::zero());
        rb->setPosition(position);
        rb->setRotation(upright);
    } else {
        t->setPositionAndRotation(position, upright);
    }
}

void VehicleSpawner::update() {
    if (!keyboard) return;
    // The else-if chain allows one action per frame, with next taking priority over previous and
    // reset.
    if (engine::Input::GetKeyDown(nextKey))
        nextCar();
    else if (engine::Input::GetKeyDown(previousKey))
        previousCar();
    else if (engine::Input::GetKeyDown(resetKey))
        resetCar();
}

} // namespace vehicle
