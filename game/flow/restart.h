#pragma once
// Reloads the scene that is running, by its build index (a button handler).

#include "engine/core/Component.h"

namespace game {

class restart : public engine::Component {
public:
    void RestartLevel();
};

} // namespace game
