/*
 * Copies the state of one game controller into Input on each poll. poll() starts SDL's controller
 * support when video is up, drops a detached pad, looks for a new one and then feeds both sticks
 * and all mapped buttons. It sends states rather than events; Input works out the edges from the
 * changes.
 */
#include "engine/input/SdlGamepad.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// SDL's controller buttons in JoystickButtonN order (the usual Xbox-style numbering).
constexpr SDL_GameControllerButton kButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

// SDL reports -32768 to 32767, so the lowest value divides to slightly below -1 and is clamped.
float axisValue(SDL_GameController* pad, SDL_GameControllerAxis a) {
    const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// The pad is closed while the subsystem is still up, and the subsystem is quit only if poll()
// started it.
SdlGamepad::~SdlGamepad() {
    close();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepad::close() {
    if (!pad_) return;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    // Without this, a button held at the moment of unplugging would stay held in Input.
    Input::setGamepadConnected(false);
}

void SdlGamepad::poll() {
    if (unavailable_) return;
    if (!initialised_) {
        // Gamepads belong to window mode; without SDL video nobody pumps events anyway.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::warning(std::string("Gamepad support unavailable: ") + SDL_GetError());
            // Later polls return at once, so the warning is logged once and the start is not
            // retried.
            unavailable_ = true;
            return;
        }
        initialised_ = true;
    }
    // Checked before the search, so a replacement pad can be opened in the same poll.
    if (pad_ && !SDL_GameControllerGetAttached(pad_)) {
        Log::info("Gamepad disconnected");
        close();
    }
    if (!pad_) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            // If opening fails, the loop goes on to the next device.
            if ((pad_ = SDL_GameControllerOpen(i))) {
                const char* name = SDL_GameControllerName(pad_);
                Log::info(std::string("Gamepad connected: ") + (name ? name : "unnamed controller"));
                Input::setGamepadConnected(true);
                break;
            }
        }
        if (!pad_) return;
    }
    // SDL's stick y grows downwards; ours grows up.
    Input::setGamepadStick(
        0, {axisValue(pad_, SDL_CONTROLLER_AXIS_LEFTX), -axisValue(pad_, SDL_CONTROLLER_AXIS_LEFTY)});
    Input::setGamepadStick(
        1, {axisValue(pad_, SDL_CONTROLLER_AXIS_RIGHTX), -axisValue(pad_, SDL_CONTROLLER_AXIS_RIGHTY)});
    // The position in kButtons decides the button number: DPAD_UP is at index 11 and feeds
    // JoystickButton11.
    int n = 0;
    for (SDL_GameControllerButton b : kButtons)
        Input::setJoystickButton(n++, SDL_GameControllerGetButton(pad_, b) != 0);
}

} // namespace engine
