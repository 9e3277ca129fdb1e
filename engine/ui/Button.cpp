/*
 * Turns a click into onClick, unless the button is disabled, inactive or not interactable.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::onPointerClick() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke(owner());
}

} // namespace engine
