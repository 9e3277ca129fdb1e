#pragma once
// An on-screen control of the camera rig: scene buttons call argument-free methods, so this holds
// the argument (the view, the swing, the angle or the reset flag) and passes it to the rig.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace game {

class CameraMove;

class CameraMoveButton : public engine::Component {
public:
    engine::Ref<CameraMove> cameraMove;
    int mode = 0;           // view for ChangeAngleCam
    engine::Vector3 rotate; // degrees, swing for setRotate
    float angleY = 19.0f;   // degrees, chase elevation for SetAngle
    bool resetView = true;  // for setResetView

    void ChangeAngleCam();
    void setRotate();
    void SetAngle();
    void setResetView();

private:
    CameraMove* rig(const char* what);
};

} // namespace game
