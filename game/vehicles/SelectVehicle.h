#pragma once
// Shows the control set of the vehicle the map is played with (car or plane) whenever it is enabled.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class SelectVehicle : public engine::Component {
public:
    bool isCar = false;
    std::vector<engine::Ref<engine::GameObject>> carControl;
    std::vector<engine::Ref<engine::GameObject>> planeControl;

    void selectControl();
    void onEnable() override;
};

} // namespace game
