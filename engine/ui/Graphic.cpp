/*
 * Finds a graphic's rectangle and canvas through its object's RectTransform, and supplies the
 * default tint and hit test.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return getComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->canvas() : nullptr;
}

Color Graphic::drawColor(float groupAlpha) const {
    Color c = color * rendererColor_;
    // Alphas multiply: 0.5 in color, 0.5 from the control and 0.5 from the groups draw at 0.125.
    c.a *= groupAlpha;
    return c;
}

bool Graphic::hitsLocalPoint(Vector2 p, const Rect& r) const {
    // All four edges count as hits.
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

void Graphic::awake() {
    if (!getComponent<RectTransform>()) gameObject()->addComponent<RectTransform>();
}

} // namespace engine
