#pragma once
// Scene-wired handlers for raw pointer events on any UI element: press, release, click, enter and
// exit (on-screen pedals and steering buttons act while held, not on click).

#include "engine/core/Component.h"
#include "engine/ui/PointerHoverHandler.h"
#include "engine/ui/PointerPressHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class EventTrigger : public Component,
                     public PointerPressHandler,
                     public PointerHoverHandler,
                     public PointerClickHandler {
public:
    UiEvent<> pointerDown;
    UiEvent<> pointerUp;
    UiEvent<> pointerClick;
    UiEvent<> pointerEnter;
    UiEvent<> pointerExit;

    void onPointerDown(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;
    void onPointerClick() override;
    void onPointerEnter(const PointerEventData& e) override;
    void onPointerExit(const PointerEventData& e) override;
};

} // namespace engine
