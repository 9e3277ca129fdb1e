/*
 * Turns a drag into a stick deflection and feeds it to one or two virtual axes. onPointerDown
 * stores the press point, onDrag converts the offset from it into axis units, and moveTo limits,
 * stores and publishes the result. Ending the drag, lifting the pointer and disabling all centre
 * the stick through moveTo. awake has to record rest_ first, because the handle is placed relative
 * to it.
 */
#include "packages/touchinput/TouchJoystick.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "packages/touchinput/VirtualInput.h"

namespace touchinput {

using engine::Vector2;

void TouchJoystick::awake() {
    if (auto* rt = getComponent<engine::RectTransform>()) rest_ = rt->anchoredPosition;
}

void TouchJoystick::onEnable() {
    if (axesToUse != AxisOption::OnlyVertical) horizontal_ = VirtualInput::registerAxis(horizontalAxisName);
    if (axesToUse != AxisOption::OnlyHorizontal) vertical_ = VirtualInput::registerAxis(verticalAxisName);
}

void TouchJoystick::onDisable() {
    // Centres while the axes are still held; after the resets moveTo would skip them, and a shared
    // axis would keep its last deflection.
    moveTo({0, 0});
    horizontal_.reset();
    vertical_.reset();
}

void TouchJoystick::moveTo(Vector2 deflection) {
    // The unused component is dropped before the length is taken, so it cannot shrink the other:
    // (1, 1) with OnlyHorizontal gives (1, 0), not (0.71, 0).
    if (axesToUse == AxisOption::OnlyVertical) deflection.x = 0.0f;
    if (axesToUse == AxisOption::OnlyHorizontal) deflection.y = 0.0f;
    // A round stick: the deflection is limited to the unit circle, not the square.
    const float len = deflection.magnitude();
    if (len > 1.0f) deflection = deflection / len;
    value_ = deflection;
    if (horizontal_) horizontal_->update(value_.x);
    if (vertical_) vertical_->update(value_.y);
    placeHandle();
}

void TouchJoystick::placeHandle() {
    if (auto* rt = getComponent<engine::RectTransform>())
        rt->anchoredPosition = rest_ + value_ * movementRange;
}

void TouchJoystick::onPointerDown(const engine::PointerEventData& e) {
    pressPosition_ = e.position;
}

void TouchJoystick::onDrag(const engine::PointerEventData& e) {
    float scale = 1.0f;
    if (auto* rt = getComponent<engine::RectTransform>())
        if (auto* canvas = rt->canvas()) scale = std::max(canvas->effectiveScaleFactor(), 1e-4f);
    const float range = std::max(movementRange, 1e-4f);
    // With scale 2 and range 100, a pointer offset of 100 gives 100 / 2 / 100 = 0.5.
    moveTo((e.position - pressPosition_) / scale / range);
}

void TouchJoystick::onEndDrag(const engine::PointerEventData&) {
    moveTo({0, 0});
}

void TouchJoystick::onPointerUp(const engine::PointerEventData&) {
    moveTo({0, 0});
}

} // namespace touchinput
