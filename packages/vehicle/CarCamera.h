#pragma once
// The follow camera: keeps its object (a camera, or a rig holding one) on the target it is given, in
// one of three views: third person (behind and above, turning with the car), top-down (high above,
// looking down) and first person (at the car's "InteriorCamera" anchor). The view-switch button, or
// the C key, cycles them. Entering a view tells the game through VehicleHooks::cameraViewChanged with
// the camera's object, so it can apply that view's render distance.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"
#include "packages/vehicle/CameraView.h"

namespace engine {
class Button;
class Camera;
class Transform;
} // namespace engine

namespace vehicle {

class CarCamera : public engine::Component {
public:
    engine::Ref<engine::Transform> target;          // what the camera follows
    engine::Ref<engine::Camera> camera;             // default: the Camera on this object or below it
    engine::Ref<engine::Button> viewSwitchButton;   // optional on-screen button that cycles the views
    CameraView startView = CameraView::ThirdPerson; // view entered on the first frame

    // Third person.
    float distance = 6.5f;        // m behind the target
    float height = 2.4f;          // m above the target
    float lookAtHeight = 1.0f;    // m above the target's origin the camera looks at
    float positionDamping = 8.0f; // 1/s: how fast the camera closes on its place
    float rotationDamping = 3.0f; // 1/s: how fast it swings round behind a turning car
    float thirdPersonFov = 60.0f; // degrees
    // Top-down.
    float topDownHeight = 38.0f;   // m above the target
    float topDownLookAhead = 0.6f; // s of the target's travel the view leads by
    float topDownFov = 50.0f;      // degrees
    // First person.
    std::string interiorAnchorName = "InteriorCamera";
    float firstPersonFov = 70.0f; // degrees
    bool keyboardSwitch = true;   // the switch key cycles the views too
    engine::KeyCode switchKey = engine::KeyCode::C;

    void setTarget(engine::Transform* t);
    CameraView currentView() const { return view_; }
    bool isFirstPerson() const { return view_ == CameraView::FirstPerson; }
    bool isTopDown() const { return view_ == CameraView::TopDown; }
    bool isThirdPerson() const { return view_ == CameraView::ThirdPerson; }
    // Cycles third person -> top-down -> first person -> third person.
    void switchView();
    void switchToThirdPerson() { setView(CameraView::ThirdPerson); }
    void switchToTopDown() { setView(CameraView::TopDown); }
    void switchToFirstPerson() { setView(CameraView::FirstPerson); }
    // Enters a view (telling the game) and jumps to it on the next placement.
    void setView(CameraView v);
    // Places the camera at the current view's pose at once, without damping.
    void snap();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    friend void registerVehicleTypes();
    void place(float dt, bool instant);
    engine::Transform* interiorAnchor();
    engine::Camera* ownCamera() const;

    CameraView view_ = CameraView::ThirdPerson;
    bool snapNext_ = true;
    float yaw_ = 0.0f; // degrees, the third-person heading
    engine::Vector3 lastTargetPosition_;
    engine::Vector3 targetVelocity_;
    engine::Ref<engine::Transform> anchor_;
    const engine::Transform* anchorOf_ = nullptr;
    engine::Connection buttonClick_;
};

} // namespace vehicle
