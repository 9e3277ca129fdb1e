#pragma once
// An on/off switch (check box, radio button with a ToggleGroup): a click flips isOn, shows or hides
// its graphic (the check mark) and fires onValueChanged with the new state.

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    bool isOn = true;
    Ref<Graphic> graphic;   // shown while on
    Ref<ToggleGroup> group; // optional
    UiEvent<bool> onValueChanged;

    // Sets the state as a click would: the group may keep it on, listeners hear of a change.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void setGroup(ToggleGroup* g);

    void onPointerClick() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();
    ToggleGroup* registeredWith_ = nullptr;
};

} // namespace engine
