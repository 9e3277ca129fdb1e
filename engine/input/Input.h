#pragma once
// Input as game code reads it: keys, the primary pointer (mouse or one touch), named axes and the
// accelerometer. Device backends (SDL) and the scripted source of headless runs feed it; the frame
// loop calls beginFrame() before anything reads it.

#include <string>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Input {
public:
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

    // Smoothed axes ("Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel").
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);
    static Vector3 acceleration();

    // Feeding (backends and scripts).
    static void setKey(KeyCode k, bool down);
    static void setMouseButton(int button, bool down);
    static void setMousePosition(Vector2 p);
    static void addScroll(float delta);
    // Pins an axis to a value (scripts); NaN releases it.
    static void setAxisOverride(const std::string& name, float value);
    static void setAcceleration(Vector3 a);
    // Rolls "this frame" edges over; called once per frame before polling devices.
    static void beginFrame(float dt);
    static void reset();

    static int screenWidth();
    static int screenHeight();
    static void setScreenSize(int w, int h);
};

} // namespace engine
