#pragma once
// Input as game code reads it: keys, the primary pointer (mouse or one touch), named axes, the
// gamepad and the accelerometer. Device backends (SDL) and the scripted source of headless runs
// feed it; the frame loop calls beginFrame() once per frame, before anything reads it.
//
// Named axes:
//   "Horizontal", "Vertical"  keys A/D, Left/Right (W/S, Up/Down) eased at 3 units/s towards the
//                             pressed direction and back to 0 at 3 units/s, snapping through 0 on
//                             reversal; the gamepad's left stick (dead zone applied, not eased).
//                             Whichever source is further from 0 wins.
//   "Mouse X", "Mouse Y"      pointer movement this frame, 0.1 per pixel (y up).
//   "Mouse ScrollWheel"       wheel movement this frame, 0.1 per notch.
// GetAxisRaw gives the keyboard part as -1, 0 or 1 instead of the eased value.
//
// Accelerometer on a desktop: the gamepad's right stick tilts the device, else the steering keys
// do (left/right tilt follows eased "Horizontal" keys, forward/back follows eased "Vertical" keys).
// Lying flat the reading is (0, 0, -1); tilting right gives +x, forward (W, Up) gives +y.
//
// While the on-screen keyboard prompt is open it takes the keyboard: keyboard keys read as
// released (gamepad and mouse are unaffected), and keys pressed during the prompt stay hidden
// until they are released.

#include <string>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Input {
public:
    static constexpr float axisSensitivity = 3.0f;   // units/s towards a pressed direction
    static constexpr float axisGravity = 3.0f;       // units/s back to 0 when released
    static constexpr float mouseSensitivity = 0.1f;  // axis units per pixel
    static constexpr float scrollSensitivity = 0.1f; // axis units per wheel notch

    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKey();
    static bool anyKeyDown();

    // Mouse button 0 is the primary pointer (a touch on a phone).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, origin at the bottom-left of the screen.
    static Vector2 mousePosition();
    static int touchCount();

    // Named axes (see above). An unknown name logs an error once and reads 0.
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);
    // In g; (0, 0, -1) when the device lies flat.
    static Vector3 acceleration();

    // Gamepad stick 0 (left) or 1 (right) with the dead zone applied, -1..1, y up.
    static Vector2 gamepadStick(int stick);
    static bool gamepadConnected();
    // Per-axis dead zone; values inside read 0, the rest is rescaled to reach 1 at full tilt.
    static float gamepadDeadZone();
    static void setGamepadDeadZone(float deadZone);

    // Feeding (backends and scripts).
    static void setKey(KeyCode k, bool down);
    static void setMouseButton(int button, bool down);
    static void setMousePosition(Vector2 p);
    // Wheel notches, positive away from the user.
    static void addScroll(float delta);
    // Pins an axis to a value (scripts); NaN releases it.
    static void setAxisOverride(const std::string& name, float value);
    // Pins the accelerometer reading (scripts, tests); a vector with a NaN releases it.
    static void setAcceleration(Vector3 a);
    // Raw stick position, -1..1 per axis, y up.
    static void setGamepadStick(int stick, Vector2 value);
    // A disconnect centres the sticks and releases every joystick button.
    static void setGamepadConnected(bool connected);
    // Same as setKey(JoystickButtonN, down).
    static void setJoystickButton(int button, bool down);
    // Typed text (UTF-8) for the on-screen keyboard prompt; the window backend passes SDL text
    // input events here. Ignored while no prompt is open.
    static void feedText(const std::string& text);

    // Rolls "this frame" edges over and eases the axes by dt real seconds; called once per frame.
    static void beginFrame(float dt);
    static void reset();

    static int screenWidth();
    static int screenHeight();
    static void setScreenSize(int w, int h);
};

} // namespace engine
