#pragma once
// Hand-over point only: the field the car spawning fills in (SelectCar gives the fuel gauge the
// player's car). The fuel gauge itself is written with the drive flow and replaces this header.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}

namespace game {

class valueProgress : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> rigid; // the player's car body, set by SelectCar
};

} // namespace game
