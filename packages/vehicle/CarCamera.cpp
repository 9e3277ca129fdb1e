/*
 * Places a camera around a target car in one of three views. Input and the button only change the
 * view; the movement happens in lateUpdate, through place, which also estimates the car's velocity
 * from its change in position. A change of view or target sets snapNext_, so the next placement
 * cuts straight to the new position instead of gliding there. That flag survives while there is no
 * target, because place returns before clearing it.
 */
#include "packages/vehicle/CarCamera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "packages/vehicle/VehicleHooks.h"

namespace vehicle {

using engine::Quaternion;
using engine::Vector3;

namespace {
// Fraction of the way to close in dt seconds at `rate` per second, frame-rate independent.
float damp(float rate, float dt) {
    // At rate 5 and dt 1/60 this is about 0.08. Two half steps leave the same remainder as one
    // whole step, which a plain rate * dt would not. A rate of zero or less means no smoothing.
    return rate <= 0.0f ? 1.0f : 1.0f - std::exp(-rate * dt);
}

// Depth first, so a match deep under an early child wins over a direct child listed later. The
// starting transform itself is not tested.
engine::Transform* findDescendant(engine::Transform* t, const std::string& name) {
    for (engine::Transform* child : t->children()) {
        if (child->gameObject()->name() == name) return child;
        if (auto* found = findDescendant(child, name)) return found;
    }
    return nullptr;
}
} // namespace

void CarCamera::awake() {
    view_ = startView;
}

void CarCamera::onEnable() {
    // The button is looked up only here, so one assigned later has no effect until the component
    // is enabled again.
    if (auto* b = viewSwitchButton.get()) buttonClick_ = b->onClick.subscribe([this] { switchView(); });
}

void CarCamera::onDisable() {
    buttonClick_.disconnect();
}

void CarCamera::start() {
    // Runs the full switch for the starting view, since awake only stored it: field of view and
    // the hook are applied here.
    setView(view_);
}

void CarCamera::setTarget(engine::Transform* t) {
    target = engine::Ref<engine::Transform>(t);
    // The cached anchor belongs to the previous car and has to go with it.
    anchor_.reset();
    anchorOf_ = nullptr;
    snapNext_ = true;
}

engine::Camera* CarCamera::ownCamera() const {
    if (auto* c = camera.get()) return c;
    return getComponentInChildren<engine::Camera>(true);
}

void CarCamera::setView(CameraView v) {
    // Calling this with the current view is not a no-op: it snaps, resets the field of view and
    // calls the hook again.
    view_ = v;
    snapNext_ = true;
    if (auto* cam = ownCamera()) {
        cam->fieldOfView = v == CameraView::TopDown       ? topDownFov
                           : v == CameraView::FirstPerson ? firstPersonFov
                                                          : thirdPersonFov;
        VehicleHooks::cameraViewChanged(*cam->gameObject(), v);
    } else {
        VehicleHooks::cameraViewChanged(*gameObject(), v);
    }
}

void CarCamera::switchView() {
    switch (view_) {
    case CameraView::ThirdPerson:
        setView(CameraView::TopDown);
        break;
    case CameraView::TopDown:
        setView(CameraView::FirstPerson);
        break;
    case CameraView::FirstPerson:
        setView(CameraView::ThirdPerson);
        break;
    }
}

void CarCamera::snap() {
    place(0.0f, true);
}

void CarCamera::update() {
    if (keyboardSwitch && engine::Input::GetKeyDown(switchKey)) switchView();
}

engine::Transform* CarCamera::interiorAnchor() {
    engine::Transform* t = target.get();
    if (!t) return nullptr;
    // Searches again when the target changed or the cached anchor is gone. A car without an anchor
    // is searched at each first-person placement, so one added later is still found.
    if (anchorOf_ != t || !anchor_) {
        anchorOf_ = t;
        anchor_ = engine::Ref<engine::Transform>(findDescendant(t, interiorAnchorName));
    }
    return anchor_.get();
}

void CarCamera::lateUpdate() {
    place(engine::Time::deltaTime(), snapNext_);
}

void CarCamera::place(float dt, bool instant) {
    engine::Transform* t = target.get();
    if (!t) return;
    const Vector3 targetPos = t->position();
    // A zero dt would divide by zero below, and after a snap the jump in position must not be
    // taken for speed.
    if (instant || dt <= 0.0f) {
        targetVelocity_ = Vector3::zero();
    } else {
        // Smoothed, so the top-down lead does not shake with the physics steps.
        const Vector3 v = (targetPos - lastTargetPosition_) / dt;
        targetVelocity_ = Vector3::lerp(targetVelocity_, v, damp(5.0f, dt));
    }
    // Stored on snaps too, so the next frame measures from the new place.
    lastTargetPosition_ = targetPos;
    snapNext_ = false;

    engine::Transform* self = transform();
    Vector3 forward = Vector3::projectOnPlane(t->forward(), Vector3::up()).normalized();
    // In a slide the view leans towards where the car is going, so a drift is seen from the side.
    const Vector3 travel = Vector3::projectOnPlane(targetVelocity_, Vector3::up());
    // Adding two unit vectors halves the angle between them: a car sliding 40 degrees off its nose
    // turns the view by 20. Slow or backward travel is left out, so reversing does not swing the
    // camera round.
    if (travel.magnitude() > 4.0f && Vector3::dot(travel, forward) > 0.0f)
        forward = forward + travel.normalized();
    // A car standing on its nose or tail has no horizontal forward, so the last yaw is kept. Zero
    // degrees is world +z and 90 is +x.
    const float heading =
        forward.sqrMagnitude() > 1e-6f ? std::atan2(forward.x, forward.z) * engine::Mathf::Rad2Deg : yaw_;
    switch (view_) {
    case CameraView::FirstPerson: {
        engine::Transform* anchor = interiorAnchor();
        if (anchor) {
            self->setPositionAndRotation(anchor->position(), anchor->rotation());
        } else {
            // No anchor: sit at head height in the middle of the car.
            self->setPositionAndRotation(t->transformPoint({0, 1.1f, 0}), t->rotation());
        }
        yaw_ = heading;
        return;
    }
    case CameraView::TopDown: {
        // The factor works as seconds of travel: at 20 m/s, a value of 0.5 would centre the view
        // 10 m ahead.
        const Vector3 ahead = Vector3::projectOnPlane(targetVelocity_, Vector3::up()) * topDownLookAhead;
        const Vector3 wanted = targetPos + ahead + Vector3{0, topDownHeight, 0};
        const Vector3 pos =
            instant ? wanted : Vector3::lerp(self->position(), wanted, damp(positionDamping, dt));
        // Straight down, north (world +z) at the top of the screen.
        self->setPositionAndRotation(pos, Quaternion::euler(90.0f, 0.0f, 0.0f));
        // Kept current in this view as well, because yaw_ is the fallback heading above.
        yaw_ = heading;
        return;
    }
    case CameraView::ThirdPerson: {
        yaw_ = instant ? heading : engine::Mathf::lerpAngle(yaw_, heading, damp(rotationDamping, dt));
        const Quaternion yawRot = Quaternion::euler(0.0f, yaw_, 0.0f);
        // Only yaw turns the offset, so the car's pitch and roll do not swing the camera. At yaw 0
        // it sits at -z, behind a car facing +z.
        const Vector3 wanted = targetPos + yawRot * Vector3{0, 0, -distance} + Vector3{0, height, 0};
        const Vector3 pos =
            instant ? wanted : Vector3::lerp(self->position(), wanted, damp(positionDamping, dt));
        const Vector3 lookAt = targetPos + Vector3{0, lookAtHeight, 0};
        // Aimed from the eased position, not the wanted one, so the car stays centred while the
        // camera lags behind.
        self->setPositionAndRotation(pos, Quaternion::lookRotation(lookAt - pos));
        return;
    }
    }
}

} // namespace vehicle
