#pragma once
// The touch-input layer: a process-wide registry of named virtual axes and buttons. On-screen
// controls register the names they drive when they are enabled and write them while the player
// touches them; game code reads them by name. Unregistering a name (the main menu does it for
// "Analog X", "Analog Y", "Horizontal", "Vertical", "Jump" and "Sprint") removes that axis or button:
// reads answer 0 / false and writes by name are ignored until some control registers it again,
// so a value left held by the previous scene's controls can never leak into the next one.
//
// Main thread only, like all game code.

#include <memory>
#include <string>
#include <vector>

#include "packages/touchinput/VirtualAxis.h"
#include "packages/touchinput/VirtualButton.h"

namespace touchinput {

class VirtualInput {
public:
    // Registers `name`, or returns the axis already registered under it, so several controls (a
    // left and a right steering button) can share one axis. An empty name gives null.
    static std::shared_ptr<VirtualAxis> registerAxis(const std::string& name);
    // Removes the axis; its holders keep a detached object whose writes reach nobody. Unknown names
    // are ignored.
    static void unregisterAxis(const std::string& name);
    static bool axisExists(const std::string& name);
    // The registered axis, or null.
    static std::shared_ptr<VirtualAxis> axis(const std::string& name);
    // The axis value, 0 when the name is not registered. `raw` gives -1, 0 or 1.
    static float getAxis(const std::string& name, bool raw = false);
    // Writes a registered axis; ignored for a name that is not registered.
    static void setAxis(const std::string& name, float value);

    static std::shared_ptr<VirtualButton> registerButton(const std::string& name);
    // Removes the button (a held one counts as released for its holders).
    static void unregisterButton(const std::string& name);
    static bool buttonExists(const std::string& name);
    static std::shared_ptr<VirtualButton> button(const std::string& name);
    // False when the name is not registered.
    static bool getButton(const std::string& name);
    static bool getButtonDown(const std::string& name);
    static bool getButtonUp(const std::string& name);
    // Presses or releases a registered button; ignored for a name that is not registered.
    static void pressButton(const std::string& name);
    static void releaseButton(const std::string& name);

    // Registered names, sorted.
    static std::vector<std::string> axisNames();
    static std::vector<std::string> buttonNames();
    // Unregisters everything (tests, a fresh start).
    static void clear();
};

} // namespace touchinput
