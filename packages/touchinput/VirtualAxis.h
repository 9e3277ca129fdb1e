#pragma once
// One named virtual axis of the touch-input layer: a value in -1..1 that on-screen controls write
// and game code reads through VirtualInput. An axis taken out of the registry stays readable by the
// controls that hold it, but VirtualInput no longer answers for its name.

#include <string>

namespace touchinput {

class VirtualAxis {
public:
    explicit VirtualAxis(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // The control's value, clamped to -1..1.
    void update(float value);
    float value() const { return value_; }
    // -1, 0 or 1: the sign of the value (what a digital reader sees).
    float rawValue() const;
    // False once the name has been unregistered; writes then reach nobody.
    bool registered() const { return registered_; }

private:
    friend class VirtualInput;
    std::string name_;
    float value_ = 0.0f;
    bool registered_ = false;
};

} // namespace touchinput
