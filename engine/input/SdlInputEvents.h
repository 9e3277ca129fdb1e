#pragma once
// Feeds Input from the window's SDL events: keys, mouse buttons and movement, the wheel and typed
// text (for the on-screen keyboard prompt). The window backend passes each polled event here.
// Touches reach Input as the mouse events SDL makes of them.

union SDL_Event;

namespace engine {

enum class KeyCode : int;

class SdlInputEvents {
public:
    // True when the event was input; `windowHeight` (pixels) flips y to a bottom-left origin.
    static bool handle(const SDL_Event& event, int windowHeight);
    // None for keys the game has no code for.
    static KeyCode keyCodeFromSdl(int sdlKeycode);
};

} // namespace engine
