/*
 * Passes pointer events to a registered virtual button while held_ tracks the press locally, so
 * held works without one.
 */
#include "packages/touchinput/TouchButton.h"

#include "packages/touchinput/VirtualInput.h"

namespace touchinput {

void TouchButton::onEnable() {
    button_ = VirtualInput::registerButton(buttonName);
}

void TouchButton::onDisable() {
    // Must come before the reset, while button_ can still be told.
    release();
    button_.reset();
}

void TouchButton::press() {
    held_ = true;
    if (button_) button_->press();
}

void TouchButton::release() {
    held_ = false;
    if (button_) button_->release();
}

void TouchButton::onPointerDown(const engine::PointerEventData&) {
    press();
}

void TouchButton::onPointerUp(const engine::PointerEventData&) {
    release();
}

} // namespace touchinput
