/*
 * Describes the three on-screen controls to the engine's type registry, so their settings, state
 * and actions can be reached by string name. Each add() starts one type, and the chained calls
 * attach its members. State such as "held" is computed by a getter lambda, with nullptr passed in
 * place of a second accessor. The strings are the lookup keys, so renaming a C++ member does not
 * change them.
 */
#include "packages/touchinput/TouchInputModule.h"

#include "engine/core/Reflection.h"
#include "packages/touchinput/TouchAxisButton.h"
#include "packages/touchinput/TouchButton.h"
#include "packages/touchinput/TouchJoystick.h"

namespace touchinput {

void registerTouchInputTypes() {
    auto& reg = engine::TypeRegistry::instance();
    reg.add<TouchButton>("TouchButton")
        .field("buttonName", &TouchButton::buttonName)
        .property<bool>(
            "held", [](TouchButton& b) { return b.held(); }, nullptr)
        .method("press", &TouchButton::press)
        .method("release", &TouchButton::release);
    reg.add<TouchAxisButton>("TouchAxisButton")
        .field("axisName", &TouchAxisButton::axisName)
        .field("responseValue", &TouchAxisButton::responseValue)
        .property<bool>(
            "held", [](TouchAxisButton& b) { return b.held(); }, nullptr)
        .method("press", &TouchAxisButton::press)
        .method("release", &TouchAxisButton::release);
    // Unlike the two buttons, the joystick registers no methods, so moveTo is not among its
    // entries.
    reg.add<TouchJoystick>("TouchJoystick")
        .field("movementRange", &TouchJoystick::movementRange)
        .field("axesToUse", &TouchJoystick::axesToUse)
        .field("horizontalAxisName", &TouchJoystick::horizontalAxisName)
        .field("verticalAxisName", &TouchJoystick::verticalAxisName)
        .property<engine::Vector2>(
            "value", [](TouchJoystick& j) { return j.value(); }, nullptr);
}

} // namespace touchinput
