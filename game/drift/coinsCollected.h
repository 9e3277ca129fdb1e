#pragma once
// The star balance label: shows Config.stars each frame and moves to the anchor that fits the
// number of digits (pos[0] for one digit, pos[1] two, pos[2] three, pos[3] four or more).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace game {

class coinsCollected : public engine::Component {
public:
    engine::Ref<engine::Text> texto;
    std::vector<engine::Ref<engine::Transform>> pos; // 4 anchors

    void update() override;

private:
    bool warned_ = false;
};

} // namespace game
