/*
 * Changes a toggle's state and keeps its group, its graphic and its listeners in step. Clicks and
 * both setters pass through set, where the group can overrule a switch-off. registeredWith_
 * records the group that holds this toggle, so it can be left even after `group` names another.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::set(bool on, bool notify) {
    const bool was = isOn;
    // Written before the group is asked, so anyTogglesOn reports on the other members only; if
    // none of them is on, this toggle is put back on.
    isOn = on;
    ToggleGroup* g = group.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last toggle on in a group that may not be empty stays on.
        if (isOn || (!g->anyTogglesOn() && !g->allowSwitchOff)) {
            isOn = true;
            g->notifyToggleOn(this, notify);
        }
    }
    showGraphic();
    // Comparing with the old value keeps a refused switch-off or a repeated value from firing the
    // event.
    if (notify && isOn != was) onValueChanged.invoke(owner(), isOn);
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::setGroup(ToggleGroup* g) {
    if (registeredWith_) registeredWith_->unregisterToggle(this);
    registeredWith_ = nullptr;
    group = g;
    if (g && isActiveAndEnabled()) {
        g->registerToggle(this);
        registeredWith_ = g;
        if (isOn) g->notifyToggleOn(this);
    }
}

void Toggle::onPointerClick() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    if (ToggleGroup* g = group.get()) {
        g->registerToggle(this);
        registeredWith_ = g;
    }
    showGraphic();
}

void Toggle::onDisable() {
    if (registeredWith_) registeredWith_->unregisterToggle(this);
    registeredWith_ = nullptr;
    Selectable::onDisable();
}

void Toggle::update() {
    Selectable::update();
    // isOn may have been written straight (scene scripts, dumps); keep the mark in step.
    showGraphic();
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setRendererAlpha(isOn ? 1.0f : 0.0f);
}

} // namespace engine
