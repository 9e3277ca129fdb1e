/*
 * Turns SDL window events into calls on Input's feeding methods. handle() picks the event type,
 * converts key codes, button numbers and coordinates to the engine's conventions, and returns
 * whether the type is one it deals with. Edges are not worked out here; Input gathers them until
 * its next beginFrame.
 */
#include "engine/input/SdlInputEvents.h"

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

namespace engine {

KeyCode SdlInputEvents::keyCodeFromSdl(int k) {
    // Letters, digits and the ASCII controls share their codes with ours.
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<KeyCode>(k);
    // Uses the distance from F1, so SDLK_F5 becomes F1 + 4. Both ranges must be consecutive.
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_RETURN:
    // Both Enter keys feed one KeyCode, so game code and the prompt cannot tell them apart.
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape; // a phone's back button
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    default:
        return KeyCode::None;
    }
}

// windowHeight must be in the same units as the event's mouse coordinates, because it is used to
// flip y. An event of a known type returns true even when its key or button has no mapping.
bool SdlInputEvents::handle(const SDL_Event& e, int windowHeight) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is not a new press, so it is consumed without reaching Input.
        if (e.key.repeat) return true;
        const KeyCode k = keyCodeFromSdl(e.key.keysym.sym);
        if (k != KeyCode::None) Input::setKey(k, e.type == SDL_KEYDOWN);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Ours: 0 left, 1 right, 2 middle.
        const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                      : e.button.button == SDL_BUTTON_RIGHT  ? 1
                      : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                             : -1;
        // SDL counts y downwards from the top: with a height of 720, y = 100 becomes 620. The
        // position is set before the button, so a click already carries its own location, and an
        // unmapped button still moves the pointer.
        Input::setMousePosition(
            {static_cast<float>(e.button.x), static_cast<float>(windowHeight - e.button.y)});
        if (b >= 0) Input::setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    case SDL_MOUSEMOTION:
        Input::setMousePosition(
            {static_cast<float>(e.motion.x), static_cast<float>(windowHeight - e.motion.y)});
        return true;
    case SDL_MOUSEWHEEL: {
        // preciseY can hold fractions of a notch; the whole-number y is used when it is 0.
        const float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        // A flipped wheel reports the opposite sign, so negating it keeps positive as away from
        // the user.
        Input::addScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
        return true;
    }
    case SDL_TEXTINPUT:
        Input::feedText(e.text.text);
        return true;
    default:
        return false;
    }
}

} // namespace engine
