#pragma once
// The player's camera rig on the main camera. ModeAngle picks the view: 0 chase (behind and above the
// car, lagging its yaw and height and keeping out of walls), 1 interior (fixed to an anchor inside the
// car), 2 free roadside (stands still near the car, zooms in as it drives off, jumps to a new spot
// once it is far). rotateView swings the view by an angular offset that eases back to neutral.
//
// Yaw and height are damped in the physics step (fractions per 0.02 s step); the camera is placed
// after each frame. The followed object is only read, never moved.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace game {

class CameraMove : public engine::Component {
public:
    float AngleDefault = 19.0f;            // degrees: elevation of the chase offset
    float UpDefault = 3.0f;                // m: aim point above the followed object's origin
    float minAngle = -22.0f;               // degrees: lowest pitch offset of rotateView in the chase view
    bool DynamicCam = true;                // false: yaw and height follow rigidly
    float heightDamping = 0.1f;            // fraction of the height error removed per physics step
    float rotationDamping = 0.13f;         // fraction of the yaw error removed per physics step
    engine::Ref<engine::Transform> target; // the followed object, taken from myAircraft
    float distance = 0.0f;                 // m: chase distance from the aim point
    float dezoom = 2.5f;                   // m/s: how fast the chase distance grows back after a wall
    float radiusCam = 0.6f;                // m: radius of the sphere swept for walls
    engine::Ref<engine::Transform> thisTransform;
    float currentDistance = 0.0f; // m: chase distance after walls
    engine::Vector3 normalCam;    // unobstructed chase position
    int layerMask = 528;          // layers 4 and 9 block the chase view
    engine::Quaternion currentRotation{0, 0, 0, 0};
    engine::Vector3 direction;       // last chase offset direction
    engine::Vector3 backwardUp;      // unit offset in the car's yaw frame, from AngleDefault
    engine::Vector3 rotateView;      // degrees (pitch, yaw, roll) swung by setRotate
    bool isRetourAngleNormal = true; // rotateView eases back to zero by itself
    bool isRotation = true;          // an ease back to zero is running
    engine::Vector3 velocity;        // degrees/s: state of the ease back to zero
    engine::Ref<engine::Transform> myAircraft;
    engine::Vector3 targetPosition; // aim point: followed position + UpDefault up
    float distanceFromheli = 0.0f;  // m: the chase distance limit of the last frame
    engine::RaycastHit hit;         // last wall sweep
    int ModeAngle = 0;              // 0 chase, 1 interior, 2 free; anything else: the camera stays
    engine::Ref<engine::Transform> InterieurCam;
    float currentHeight = 0.0f;         // m: damped chase height
    float currentRotationAngle = 0.0f;  // degrees: damped chase yaw
    bool isFollowPitch = false;         // tilt the chase offset with the car's pitch
    engine::Vector3 newDirection;       // unit, from the aim point towards normalCam
    bool isWork = false;                // master switch
    float cameraFreeRefreshDist = 0.0f; // m (Manhattan): free camera to car, last frame
    engine::Vector3 cameraFreePos;

    // Free view: re-placed past this horizontal Manhattan distance; zoomed fully in from kFreeZoomDist.
    static constexpr float kFreeRefreshDist = 260.0f;
    static constexpr float kFreeZoomDist = 180.0f;

    void ChangeAngleCam(int mode);
    void SetAngle(float angleY);
    void setRotate(engine::Vector3 rotate);
    void setResetView(bool b);

    void cameraClassicRotate();
    void cameraClassic();
    void cameraInterieur();
    void cameraFree();
    void cameraFreeNewPos();

    // normalise((0, sin a, -1)): backward and up at elevation a degrees.
    static engine::Vector3 offset(float angle);

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

private:
    void retourAngleNormal();
    // The camera this rig drives: the scene's main camera, else the one on this object.
    engine::Camera* mainCamera() const;
    // The followed object; also picks up a myAircraft set after the first frame (a car spawned later).
    engine::Transform* followed();

    bool warnedNoTarget_ = false;
};

} // namespace game
