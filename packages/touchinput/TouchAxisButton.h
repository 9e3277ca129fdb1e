#pragma once
// An on-screen button that pushes a virtual axis to `responseValue` while pressed (a left steering
// button -1, a right one +1, both on "Horizontal"). Several buttons share one axis: releasing one
// only centres the axis when it still holds that button's value, so the other side's press stands.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/PointerPressHandler.h"
#include "packages/touchinput/VirtualAxis.h"

namespace touchinput {

class TouchAxisButton : public engine::Component, public engine::PointerPressHandler {
public:
    std::string axisName = "Horizontal"; // setting: the axis this button drives
    float responseValue = 1.0f;          // setting: axis value while pressed, -1..1

    bool held() const { return held_; }
    void press();
    void release();

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const engine::PointerEventData& e) override;
    void onPointerUp(const engine::PointerEventData& e) override;

private:
    friend void registerTouchInputTypes();
    std::shared_ptr<VirtualAxis> axis_;
    bool held_ = false;
};

} // namespace touchinput
