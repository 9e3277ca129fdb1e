#pragma once
// Moving scene objects that may be UI elements. A UI element is drawn where its RectTransform
// places it, not at its Transform position, so the display components move both: the Transform as
// for any object, and the rectangle so that the label is seen to move.

#include "engine/core/Transform.h"

namespace game {

struct UiPlacement {
    // The object's height: its anchored y (canvas units) for a UI element, else its world y.
    static float height(const engine::Transform* t);
    static void setHeight(engine::Transform* t, float y);
    // Puts `t` where `target` is: the Transform at the target's world position and, when both are
    // UI elements, the rectangle's pivot on the target's pivot on screen.
    static void moveTo(engine::Transform* t, const engine::Transform* target);
};

} // namespace game
