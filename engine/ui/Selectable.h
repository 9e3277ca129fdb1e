#pragma once
// Base of the controls (button, toggle, slider): whether the player can use it, and the tint its
// target graphic shows for normal, highlighted (pointer over), pressed and disabled. A control is
// usable when it is interactable, active and enabled, and no canvas group above switches it off.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/PointerHoverHandler.h"
#include "engine/ui/PointerPressHandler.h"

namespace engine {

class Graphic;

class Selectable : public Component, public PointerPressHandler, public PointerHoverHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic; // the graphic on this object when not set
    ColorBlock colors;

    bool isInteractable() const;
    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void onPointerDown(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;
    void onPointerEnter(const PointerEventData& e) override;
    void onPointerExit(const PointerEventData& e) override;

protected:
    // Full path for log lines.
    std::string owner() const;

private:
    Color targetTint() const;
    void applyTint(bool instant);
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    Color tint_ = Color::white();
};

} // namespace engine
