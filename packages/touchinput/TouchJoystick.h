#pragma once
// An on-screen thumb stick on a UI element: dragging it moves the element up to `movementRange`
// canvas units from where it rests and writes the offset, scaled to -1..1, to two virtual axes
// ("Horizontal"/"Vertical" by default; the showroom walk uses "Analog X"/"Analog Y"). Releasing it
// snaps it back and centres the axes.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/DragHandler.h"
#include "engine/ui/PointerPressHandler.h"
#include "packages/touchinput/VirtualAxis.h"

namespace touchinput {

class TouchJoystick : public engine::Component,
                      public engine::PointerPressHandler,
                      public engine::DragHandler {
public:
    enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

    float movementRange = 100.0f; // setting: canvas units of travel for a full deflection
    AxisOption axesToUse = AxisOption::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    // Current deflection, -1..1 each.
    engine::Vector2 value() const { return value_; }
    // Moves the stick to a deflection (what a drag does, in axis units).
    void moveTo(engine::Vector2 deflection);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    bool useDragThreshold() const override { return false; }
    void onPointerDown(const engine::PointerEventData& e) override;
    void onPointerUp(const engine::PointerEventData& e) override;
    void onDrag(const engine::PointerEventData& e) override;
    void onEndDrag(const engine::PointerEventData& e) override;

private:
    void placeHandle();
    std::shared_ptr<VirtualAxis> horizontal_;
    std::shared_ptr<VirtualAxis> vertical_;
    engine::Vector2 rest_;
    engine::Vector2 value_;
    engine::Vector2 pressPosition_;
};

} // namespace touchinput
