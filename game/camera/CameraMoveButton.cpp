/*
 * Passes the value stored on this component to the camera rig, after one shared lookup that turns
 * an unset rig reference into a logged warning instead of a call through null.
 */
#include "game/camera/CameraMoveButton.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/camera/CameraMove.h"

namespace game {

// Returns null after the warning, so callers must test the result; `what` only names the method in
// the log.
CameraMove* CameraMoveButton::rig(const char* what) {
    CameraMove* cm = cameraMove.get();
    if (!cm)
        engine::Log::warning("CameraMoveButton on \"" + gameObject()->path() + "\" has no cameraMove; " +
                             what + " does nothing");
    return cm;
}

void CameraMoveButton::ChangeAngleCam() {
    if (CameraMove* cm = rig("ChangeAngleCam")) cm->ChangeAngleCam(mode);
}
void CameraMoveButton::setRotate() {
    if (CameraMove* cm = rig("setRotate")) cm->setRotate(rotate);
}
void CameraMoveButton::SetAngle() {
    if (CameraMove* cm = rig("SetAngle")) cm->SetAngle(angleY);
}
void CameraMoveButton::setResetView() {
    if (CameraMove* cm = rig("setResetView")) cm->setResetView(resetView);
}

} // namespace game
