#include "engine/input/InputSubsystem.h"

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/input/SdlGamepad.h"
#include "engine/input/TouchScreenKeyboard.h"

namespace engine {

InputSubsystem::InputSubsystem(World& world) : world_(world), gamepad_(std::make_unique<SdlGamepad>()) {}

InputSubsystem::~InputSubsystem() = default;

void InputSubsystem::pollInput() {
    // Gamepad buttons are fed first so their edges belong to this frame.
    gamepad_->poll();
    followPrompt();
    // The world sets this frame's clock after polling, so this is the previous frame's real delta
    // (the same value under a fixed --dt).
    Input::beginFrame(world_.time().unscaledDeltaTime);
}

void InputSubsystem::followPrompt() {
    const bool shown = TouchScreenKeyboard::visible();
    if (shown == promptShown_) return;
    promptShown_ = shown;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // Text input shows the system keyboard on a phone; on a desktop it may already be on.
    if (shown) {
        textInputWasOn_ = SDL_IsTextInputActive() == SDL_TRUE;
        if (!textInputWasOn_) SDL_StartTextInput();
    } else if (!textInputWasOn_) {
        SDL_StopTextInput();
    }
}

} // namespace engine
