#pragma once
// A push button: a click (pointer pressed and released over it, or a scripted click) fires onClick
// while the button is usable.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;

    void onPointerClick() override;
};

} // namespace engine
