#pragma once
// Homes an object in on the player: each physics step it turns to face the target and moves
// SpeedFly forward (a fixed distance per step, whatever the frame rate).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class flytoPlayer : public engine::Component {
public:
    engine::Ref<engine::Transform> Player; // target; taken from the object named "Player" when there is one
    float SpeedFly = 0.0f;                 // metres per physics step

    void awake() override;
    void fixedUpdate() override;
};

} // namespace game
