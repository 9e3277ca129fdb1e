#pragma once
// The coin label: shows the stored coin balance every frame once there is one.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

class PlayerCoins : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    void update() override;
};

} // namespace game
