/*
 * Each pointer callback invokes the matching event with the object's path.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"

namespace engine {

void EventTrigger::onPointerDown(const PointerEventData&) {
    pointerDown.invoke(gameObject()->path());
}

void EventTrigger::onPointerUp(const PointerEventData&) {
    pointerUp.invoke(gameObject()->path());
}

void EventTrigger::onPointerClick() {
    // This checks the enabled state itself, so a direct call on a disabled trigger does nothing;
    // the other callbacks leave that to the sender.
    if (isActiveAndEnabled()) pointerClick.invoke(gameObject()->path());
}

void EventTrigger::onPointerEnter(const PointerEventData&) {
    pointerEnter.invoke(gameObject()->path());
}

void EventTrigger::onPointerExit(const PointerEventData&) {
    pointerExit.invoke(gameObject()->path());
}

} // namespace engine
