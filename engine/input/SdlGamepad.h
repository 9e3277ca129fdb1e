#pragma once
// Reads the first SDL game controller into Input: left and right sticks, buttons as
// JoystickButtonN (see KeyCode). Only runs once SDL video is up (window mode); headless runs never
// touch SDL. Events are pumped by the window's event loop.

struct _SDL_GameController;

namespace engine {

class SdlGamepad {
public:
    SdlGamepad() = default;
    ~SdlGamepad();
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    // Once per frame, before Input::beginFrame: opens a newly plugged controller, drops a
    // removed one and copies the current state into Input.
    void poll();
    bool connected() const { return pad_ != nullptr; }

private:
    void close();
    _SDL_GameController* pad_ = nullptr;
    bool initialised_ = false;
    bool unavailable_ = false;
};

} // namespace engine
