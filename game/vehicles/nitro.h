#pragma once
// The boost: while GO is set, pushes the vehicle forward with `force` every physics step.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}

namespace game {

class nitro : public engine::Component {
public:
    bool GO = false;                      // boosting (scene events switch it)
    float force = 0.0f;                   // N along the vehicle's forward direction, per physics step
    engine::Ref<engine::Rigidbody> rigid; // found on this object on creation

    void awake() override;
    void fixedUpdate() override;
};

} // namespace game
