#pragma once
// The loading screen's picture: one of `img` per loading screen, moving on to the next each time.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class IconsChange : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> img;

    void awake() override;
};

} // namespace game
