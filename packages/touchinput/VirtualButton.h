#pragma once
// One named virtual button of the touch-input layer: held between press() and release(), with
// "went down / came up this frame" edges counted in engine frames.

#include <string>

namespace touchinput {

class VirtualButton {
public:
    explicit VirtualButton(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void press();
    void release();
    bool held() const { return held_; }
    // True during the frame in which the button was pressed (or released).
    bool pressedThisFrame() const;
    bool releasedThisFrame() const;
    // False once the name has been unregistered.
    bool registered() const { return registered_; }

private:
    friend class VirtualInput;
    std::string name_;
    bool held_ = false;
    int pressedFrame_ = -1;
    int releasedFrame_ = -1;
    bool registered_ = false;
};

} // namespace touchinput
