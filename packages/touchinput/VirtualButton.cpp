/*
 * Stamps the engine frame on each real change of state; repeated press() or release() calls return
 * early and cannot renew an edge, and both edges can hold in one frame.
 */
#include "packages/touchinput/VirtualButton.h"

#include "engine/core/Time.h"

namespace touchinput {

void VirtualButton::press() {
    if (held_) return;
    held_ = true;
    pressedFrame_ = engine::Time::frameCount();
}

void VirtualButton::release() {
    if (!held_) return;
    held_ = false;
    releasedFrame_ = engine::Time::frameCount();
}

bool VirtualButton::pressedThisFrame() const {
    return pressedFrame_ == engine::Time::frameCount();
}

bool VirtualButton::releasedThisFrame() const {
    return releasedFrame_ == engine::Time::frameCount();
}

} // namespace touchinput
