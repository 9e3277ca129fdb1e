#pragma once
// The boot object of scene 0: it survives every scene load and opens the main menu once.

#include "engine/core/Component.h"

namespace game {

class dontDestroy : public engine::Component {
public:
    bool load = false; // the menu has been loaded

    void awake() override;
};

} // namespace game
