#pragma once
// Hand-over point only: the fields the car spawning fills in (SelectCar gives the pause menu the
// player's car). The pause menu itself (pause, restart, leave, refuel stop, water recovery) is
// written with the drive flow and replaces this header.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}
namespace vehicle {
class CarController;
}

namespace game {

class pauseMenu : public engine::Component {
public:
    engine::Ref<vehicle::CarController> car; // the player's car controller, set by SelectCar
    engine::Ref<engine::Rigidbody> carRigid; // its rigid body, set by SelectCar
};

} // namespace game
