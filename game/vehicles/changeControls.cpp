#include "game/vehicles/changeControls.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/SceneObjects.h"
#include "packages/vehicle/CarTouchPanel.h"

namespace game {

using vehicle::CarTouchPanel;

void changeControls::awake() {
    // The panel takes its flag from "Controls" only on its first frame, after this runs, so the stored
    // mode decides here too; otherwise the first map of a process would show the wrong hint.
    using engine::PlayerPrefs;
    controlTilit = PlayerPrefs::HasKey(PrefKeys::Controls) ? PlayerPrefs::GetInt(PrefKeys::Controls) == 1
                                                           : CarTouchPanel::tiltSteering;
    showHints();
}

void changeControls::ChangeControls() {
    CarTouchPanel* p = panel();
    if (!p) engine::Log::warning("changeControls: no touch panel in the scene; the mode is not stored");
    if (controlTilit) {
        controlTilit = false;
        if (p) p->switchToButtons();
    } else {
        controlTilit = true;
        if (p) p->switchToTilt();
    }
    showHints();
}

void changeControls::showHints() {
    SceneObjects::setShown(tiltControls, controlTilit, "changeControls", "tiltControls");
    SceneObjects::setShown(butControls, !controlTilit, "changeControls", "butControls");
}

// The wired panel, else the scene's enabled one, so a template dropped into a map still works.
CarTouchPanel* changeControls::panel() const {
    if (CarTouchPanel* p = controls.get()) return p;
    return CarTouchPanel::current();
}

} // namespace game
