/*
 * Tracks whether the pointer is over or pressing a control and shows that as a tint on its target
 * graphic. The pointer callbacks only record flags, the state is derived from them on demand, and
 * update() fades the tint towards that state's colour every frame. A subclass that overrides
 * onEnable(), update() or onPointerDown() must call the base version, as Slider does, or the tint
 * and press tracking stop working.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Selectable::isInteractable() const {
    return interactable && CanvasGroup::effective(gameObject()).interactable;
}

// The order decides: Disabled wins over a held press. Pressed needs the pointer inside as well, so
// sliding off a held control shows Normal and sliding back shows Pressed again.
Selectable::State Selectable::currentState() const {
    if (!isInteractable()) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

std::string Selectable::owner() const {
    return gameObject() ? gameObject()->path() : std::string("?");
}

void Selectable::awake() {
    // The reference may still be null after this, so users of it check first.
    if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

void Selectable::onEnable() {
    applyTint(true);
}

void Selectable::onDisable() {
    // Clearing both flags keeps an old hover or press from reappearing when the control is enabled
    // again.
    pointerInside_ = pointerDown_ = false;
    tint_ = colors.normalColor * colors.colorMultiplier;
    if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint)
        g->setRendererColor(tint_);
}

void Selectable::update() {
    applyTint(false);
}

Color Selectable::targetTint() const {
    Color c = colors.normalColor;
    switch (currentState()) {
    case State::Highlighted:
        c = colors.highlightedColor;
        break;
    case State::Pressed:
        c = colors.pressedColor;
        break;
    case State::Disabled:
        c = colors.disabledColor;
        break;
    default:
        break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::applyTint(bool instant) {
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    const Color target = targetTint();
    if (instant || colors.fadeDuration <= 0.0f) {
        tint_ = target;
    } else {
        // Real time, so menus still fade while the game is paused; a full swing takes fadeDuration.
        const float step = Time::unscaledDeltaTime() / colors.fadeDuration;
        // Each channel moves by at most step and stops at its target. With a 0.1 s fade and a 0.02
        // s frame, step is 0.2, so going from 1.0 to 0.7 takes two frames.
        tint_ = {Mathf::moveTowards(tint_.r, target.r, step), Mathf::moveTowards(tint_.g, target.g, step),
                 Mathf::moveTowards(tint_.b, target.b, step), Mathf::moveTowards(tint_.a, target.a, step)};
    }
    g->setRendererColor(tint_);
}

void Selectable::onPointerDown(const PointerEventData&) {
    // A press that begins while the control is unusable is not remembered, so enabling it under a
    // held pointer does not show it as pressed.
    if (isInteractable()) pointerDown_ = true;
    applyTint(true);
}

void Selectable::onPointerUp(const PointerEventData&) {
    pointerDown_ = false;
}

void Selectable::onPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
}

void Selectable::onPointerExit(const PointerEventData&) {
    pointerInside_ = false;
}

} // namespace engine
