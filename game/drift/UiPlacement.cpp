#include "game/drift/UiPlacement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace game {

float UiPlacement::height(const engine::Transform* t) {
    if (auto* rt = t->gameObject()->getComponent<engine::RectTransform>()) return rt->anchoredPosition.y;
    return t->position().y;
}

void UiPlacement::setHeight(engine::Transform* t, float y) {
    if (auto* rt = t->gameObject()->getComponent<engine::RectTransform>()) {
        rt->anchoredPosition.y = y;
        return;
    }
    engine::Vector3 p = t->position();
    t->setPosition({p.x, y, p.z});
}

void UiPlacement::moveTo(engine::Transform* t, const engine::Transform* target) {
    t->setPosition(target->position());
    auto* rt = t->gameObject()->getComponent<engine::RectTransform>();
    auto* targetRect = target->gameObject()->getComponent<engine::RectTransform>();
    if (!rt || !targetRect) return;
    // The target's pivot on screen, expressed in the frame this rectangle is laid out in.
    const engine::Vector2 screenPoint = targetRect->localToScreen().apply({0.0f, 0.0f});
    engine::Affine2 parentToScreen;
    engine::Rect parentRect;
    engine::RectTransform::frameFor(t->parent(), parentToScreen, parentRect);
    engine::Vector2 local;
    if (!parentToScreen.inverseApply(screenPoint, local)) return; // a collapsed parent shows nothing anyway
    // anchoredPosition is measured from the anchor reference point: where the pivot sits at zero.
    const engine::Vector2 origin{parentRect.x, parentRect.y};
    const engine::Vector2 size{parentRect.width, parentRect.height};
    const engine::Vector2 aMin = origin + engine::Vector2::scale(size, rt->anchorMin);
    const engine::Vector2 aMax = origin + engine::Vector2::scale(size, rt->anchorMax);
    rt->anchoredPosition = local - (aMin + engine::Vector2::scale(aMax - aMin, rt->pivot));
}

} // namespace game
