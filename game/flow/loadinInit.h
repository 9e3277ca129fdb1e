#pragma once
// The loading scene: on its first frame it loads the chosen map, or goes back to the menu.

#include "engine/core/Component.h"

namespace game {

class loadinInit : public engine::Component {
public:
    bool HoldFrames = false; // vertical sync off, frame rate capped at `frames`
    int frames = 0;
    bool forceLoad = false;     // load Config.SelectedMap
    bool garageLoading = false; // go back to the menu instead of a map
    bool prewaitStart = false;  // do nothing on the first frame

    void start() override;
};

} // namespace game
