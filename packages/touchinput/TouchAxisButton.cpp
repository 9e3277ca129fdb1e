/*
 * Registers its axis when enabled and writes to it on press and release. onDisable must release
 * before dropping the axis, or a held value would stay on it.
 */
#include "packages/touchinput/TouchAxisButton.h"

#include <algorithm>
#include <cmath>

#include "packages/touchinput/VirtualInput.h"

namespace touchinput {

void TouchAxisButton::onEnable() {
    axis_ = VirtualInput::registerAxis(axisName);
}

void TouchAxisButton::onDisable() {
    release();
    axis_.reset();
}

void TouchAxisButton::press() {
    held_ = true;
    if (axis_) axis_->update(responseValue);
}

void TouchAxisButton::release() {
    // If -1 is held and +1 pressed, releasing the first finds +1 and leaves it.
    const float own = std::clamp(responseValue, -1.0f, 1.0f);
    if (held_ && axis_ && std::fabs(axis_->value() - own) < 1e-6f) axis_->update(0.0f);
    held_ = false;
}

void TouchAxisButton::onPointerDown(const engine::PointerEventData&) {
    press();
}

void TouchAxisButton::onPointerUp(const engine::PointerEventData&) {
    release();
}

} // namespace touchinput
