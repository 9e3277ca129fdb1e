#pragma once
// Switches a vehicle's controller off the first time the vehicle touches the water (an object named
// "Water" entering this trigger).
//
// The controller belongs to the second vehicle package, which is not in this build yet; the field is
// a plain component reference so any controller (or none) can be wired, and it is switched off by
// disabling the component.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

namespace game {

class waterCheck : public engine::Component {
public:
    static constexpr const char* kWaterName = "Water";

    engine::Ref<engine::Component> car; // the vehicle's controller
    bool already = false;               // the water was touched

    void onTriggerEnter(engine::Collider* other) override;
};

} // namespace game
