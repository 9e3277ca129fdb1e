#include "game/camera/CameraMove.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/camera/Utilso.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::clamp01;

namespace {

constexpr float kChaseNearPlane = 0.65f;   // m: chase and free views
constexpr float kInteriorNearPlane = 0.1f; // m: the dashboard is close
constexpr float kViewFov = 60.0f;          // degrees: every view starts at it
constexpr float kFreeMinFov = 8.0f;        // degrees: fully zoomed in
constexpr float kNeutralSnap = 0.1f;       // degrees: below this on every axis the swing is over
constexpr float kNeutralSmoothTime = 0.6f; // s
constexpr float kNeutralMaxSpeed = 80.0f;  // degrees/s
constexpr float kStartSwing = 80.0f;       // degrees of yaw the chase view starts swung by
constexpr const char* kInteriorAnchor = "InteriorCamera"; // the driver's seat in every car template

// The lens-flare pass of a camera, when the scene gives it one.
void setFlareLayer(engine::Camera& cam, bool on) {
    if (engine::Component* flare = cam.gameObject()->getComponent("FlareLayer")) flare->setEnabled(on);
}

engine::Transform* findDescendant(engine::Transform* t, const std::string& name) {
    for (engine::Transform* child : t->children()) {
        if (child->gameObject()->name() == name) return child;
        if (engine::Transform* found = findDescendant(child, name)) return found;
    }
    return nullptr;
}

} // namespace

Vector3 CameraMove::offset(float angle) {
    return Vector3{0.0f, std::sin(angle * engine::Mathf::Deg2Rad), -1.0f}.normalized();
}

engine::Camera* CameraMove::mainCamera() const {
    if (engine::Camera* cam = engine::Camera::main()) return cam;
    return getComponent<engine::Camera>();
}

engine::Transform* CameraMove::followed() {
    if (!target && myAircraft) target = myAircraft;
    engine::Transform* t = target.get();
    // The player's car is spawned at run time, so a map cannot wire its seat: take the car's own.
    if (t && !InterieurCam) InterieurCam = engine::Ref<engine::Transform>(findDescendant(t, kInteriorAnchor));
    if (!t && !warnedNoTarget_) {
        warnedNoTarget_ = true;
        engine::Log::warning("CameraMove on \"" + gameObject()->path() +
                             "\" has nothing to follow (myAircraft is not set); the camera stays put");
    }
    if (t) warnedNoTarget_ = false;
    return t;
}

void CameraMove::ChangeAngleCam(int mode) {
    ModeAngle = mode;
    if (mode < 0 || mode > 2) return;
    if (mode == 2) cameraFreeNewPos();
    engine::Camera* cam = mainCamera();
    if (!cam) return;
    cam->nearClipPlane = mode == 1 ? kInteriorNearPlane : kChaseNearPlane;
    setFlareLayer(*cam, mode != 1);
    cam->fieldOfView = kViewFov;
}

void CameraMove::SetAngle(float angleY) {
    AngleDefault = angleY;
    backwardUp = offset(angleY);
}

void CameraMove::setRotate(Vector3 rotate) {
    rotateView += rotate;
    if (ModeAngle == 0 && rotateView.x < minAngle) rotateView.x = minAngle;
    isRotation = true;
}

void CameraMove::setResetView(bool b) {
    isRetourAngleNormal = b;
}

void CameraMove::awake() {
    if (!isWork) return;
    if (engine::Camera* cam = mainCamera()) cam->nearClipPlane = kChaseNearPlane;
}

void CameraMove::start() {
    if (!isWork) return;
    thisTransform = transform();
    target = myAircraft;
    backwardUp = offset(AngleDefault);
    rotateView = {0.0f, kStartSwing, 0.0f};
    engine::Transform* t = followed();
    if (!t) return;
    const float yaw = t->eulerAngles().y;
    targetPosition = t->position() + Vector3{0.0f, UpDefault, 0.0f};
    normalCam = targetPosition +
                Quaternion::euler(rotateView.x, yaw + rotateView.y, rotateView.z) * backwardUp * distance;
    currentHeight = normalCam.y;
    currentRotationAngle = yaw;
}

void CameraMove::fixedUpdate() {
    if (!isWork || ModeAngle != 0) return;
    cameraClassicRotate();
}

void CameraMove::lateUpdate() {
    if (!isWork) return;
    switch (ModeAngle) {
    case 0:
        cameraClassic();
        break;
    case 1:
        cameraInterieur();
        break;
    case 2:
        cameraFree();
        break;
    default:
        break; // the camera stays where it is
    }
}

void CameraMove::cameraClassicRotate() {
    engine::Transform* t = followed();
    if (!t) return;
    currentRotation = Quaternion::euler(rotateView.x, currentRotationAngle + rotateView.y, rotateView.z);
    direction = currentRotation * backwardUp;
    normalCam = targetPosition + direction * distance;
    const float yaw = t->eulerAngles().y;
    if (DynamicCam) {
        // Shortest way round, so a car crossing north never makes the camera spin the long way.
        currentRotationAngle +=
            clamp01(rotationDamping) * engine::Mathf::deltaAngle(currentRotationAngle, yaw);
        currentHeight += (normalCam.y - currentHeight) * clamp01(heightDamping);
    } else {
        currentRotationAngle = yaw;
        currentHeight = normalCam.y;
    }
}

void CameraMove::retourAngleNormal() {
    if (!isRetourAngleNormal || !isRotation) return;
    if (std::fabs(rotateView.x) < kNeutralSnap && std::fabs(rotateView.y) < kNeutralSnap &&
        std::fabs(rotateView.z) < kNeutralSnap) {
        rotateView = Vector3::zero();
        isRotation = false;
        return;
    }
    rotateView = Vector3::smoothDamp(rotateView, Vector3::zero(), velocity, kNeutralSmoothTime,
                                     engine::Time::deltaTime(), kNeutralMaxSpeed);
}

void CameraMove::cameraClassic() {
    retourAngleNormal();
    engine::Transform* t = followed();
    if (!t) return;
    if (isFollowPitch) backwardUp = offset(t->eulerAngles().x + AngleDefault);
    currentRotation = Quaternion::euler(rotateView.x, currentRotationAngle + rotateView.y, rotateView.z);
    direction = currentRotation * backwardUp;
    targetPosition = t->position() + Vector3{0.0f, UpDefault, 0.0f};
    normalCam = {targetPosition.x + direction.x * distance, currentHeight,
                 targetPosition.z + direction.z * distance};
    distanceFromheli = distance;
    newDirection = (normalCam - targetPosition).normalized();

    const float grow = dezoom * engine::Time::deltaTime();
    engine::Transform* self = transform();
    hit = engine::RaycastHit{};
    // With the chase position on the aim point there is no direction to sweep along.
    const bool blocked = newDirection != Vector3::zero() &&
                         engine::Physics::SphereCast(targetPosition, radiusCam, newDirection, hit,
                                                     distanceFromheli, layerMask);
    if (blocked) {
        // A wall pulls the camera in at once; it only backs out at dezoom.
        if (hit.distance > currentDistance + grow)
            currentDistance += grow;
        else
            currentDistance = hit.distance;
        self->setPosition(targetPosition + newDirection * currentDistance);
    } else if (currentDistance < distanceFromheli) {
        currentDistance = std::min(currentDistance + grow, distanceFromheli);
        self->setPosition(targetPosition + newDirection * currentDistance);
    } else {
        self->setPosition(normalCam);
    }
    if (self->position() != targetPosition) self->lookAt(targetPosition, Vector3::up());
}

void CameraMove::cameraInterieur() {
    retourAngleNormal();
    followed(); // picks up the car's seat when nothing else has yet
    engine::Transform* anchor = InterieurCam.get();
    if (!anchor) return;
    transform()->setPositionAndRotation(
        anchor->position(), anchor->rotation() * Quaternion::euler(rotateView.x, rotateView.y, rotateView.z));
}

void CameraMove::cameraFree() {
    engine::Transform* t = followed();
    if (!t) return;
    engine::Transform* self = transform();
    // Measured from the spot the camera stands on in this view: on the first frame after a switch
    // the camera is still at its chase place, and a zoom from there would pop on the next frame.
    float d = Utilso::DistanceFast(cameraFreePos, t->position());
    cameraFreeRefreshDist = d;
    if (d > kFreeRefreshDist) {
        cameraFreeNewPos();
        d = Utilso::DistanceFast(cameraFreePos, t->position());
        cameraFreeRefreshDist = d;
    }
    if (engine::Camera* cam = mainCamera()) {
        const float zoom = std::min(d / kFreeZoomDist, 1.0f);
        cam->fieldOfView = zoom < 0.0f ? kViewFov
                                       : engine::Mathf::clamp(kViewFov - (kViewFov - kFreeMinFov) * zoom,
                                                              kFreeMinFov, kViewFov);
    }
    self->setPosition(cameraFreePos);
    if (cameraFreePos != t->position()) self->lookAt(t->position(), Vector3::up());
}

void CameraMove::cameraFreeNewPos() {
    engine::Transform* t = followed();
    if (!t) return;
    // The draws keep this order so a seeded run always picks the same spots.
    const int sF = Utilso::nbRandomSens();
    const int sR = Utilso::nbRandomSens();
    const int u = Utilso::nbRandom(5);
    const int f = Utilso::nbRandom(10);
    const int r = Utilso::nbRandom(10);
    cameraFreePos = t->position() + Vector3::up() * static_cast<float>(5 + u) +
                    t->forward() * static_cast<float>((5 + f) * sF) +
                    t->right() * static_cast<float>((5 + r) * sR);
}

} // namespace game
