#pragma once
// An on-screen button of the touch-input layer, on a UI element: held while the pointer presses it.
// When enabled it registers the virtual button `buttonName` (if set) and presses and releases it with
// the touch; readers may also ask the control itself (held()). Disabling it releases the button.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/PointerPressHandler.h"
#include "packages/touchinput/VirtualButton.h"

namespace touchinput {

class TouchButton : public engine::Component, public engine::PointerPressHandler {
public:
    // Setting: the virtual button this control drives ("" for a control read directly).
    std::string buttonName;

    bool held() const { return held_; }
    // What a touch does; also callable from code and scripts.
    void press();
    void release();

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(const engine::PointerEventData& e) override;
    void onPointerUp(const engine::PointerEventData& e) override;

private:
    friend void registerTouchInputTypes();
    std::shared_ptr<VirtualButton> button_;
    bool held_ = false;
};

} // namespace touchinput
