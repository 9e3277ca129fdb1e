#pragma once
// The steering-mode button: switches the touch panel between tilt and button steering and shows the
// matching on-screen hint. The panel stores the mode under "Controls".

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace vehicle {
class CarTouchPanel;
}

namespace game {

class changeControls : public engine::Component {
public:
    engine::Ref<engine::GameObject> tiltControls; // hint shown while tilting steers
    engine::Ref<engine::GameObject> butControls;  // hint shown while the buttons steer
    engine::Ref<vehicle::CarTouchPanel> controls;
    bool controlTilit = false; // state: tilt steering is active

    void awake() override;
    // Bound to the steering-mode button.
    void ChangeControls();

private:
    void showHints();
    vehicle::CarTouchPanel* panel() const;
};

} // namespace game
