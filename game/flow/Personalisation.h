#pragma once
// The consent screen shown at first launch: the player accepts personalised adverts with the
// toggle on; continuing with it off shows the screen again at the next launch.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Toggle.h"

namespace game {

class Personalisation : public engine::Component {
public:
    engine::Ref<engine::GameObject> thisScreen;
    engine::Ref<engine::GameObject> nextScreen;
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::GameObject> btnOk; // shown while the toggle is on
    engine::Ref<engine::GameObject> toggleTxtOk;
    engine::Ref<engine::GameObject> btnNo; // shown while the toggle is off
    engine::Ref<engine::GameObject> toggleTxtNo;

    // Shows or hides the toggle itself.
    void manage();
    // Buttons and labels follow the toggle; runs every frame.
    void check();
    void continueClick();

    void awake() override;
    void update() override;

private:
    void leave();
};

} // namespace game
