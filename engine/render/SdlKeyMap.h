#pragma once
// SDL key symbols to our key codes.

#include "engine/input/KeyCode.h"

namespace engine {

class SdlKeyMap {
public:
    // KeyCode::None for keys the game has no code for.
    static KeyCode toKeyCode(int sdlKeySym);
};

} // namespace engine
