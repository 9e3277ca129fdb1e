/*
 * Turns anchors, pivot, position and size delta into rectangles and maps to screen pixels.
 * placeIn() solves one level against a parent rectangle, and frameFor() chains those levels from
 * the root canvas down to an object. The corner, hit-test and conversion methods are built on that
 * chain. Results are worked out afresh on each call, so changes to an ancestor show at once, at
 * the cost of a walk up the hierarchy.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

// With a parent of {0, 0, 800, 600} and the default fields, both anchors land on (400, 300), the
// span is 0, the size is 100 x 100 and the local rectangle is {-50, -50, 100, 100}. With anchors 0
// to 1 and a sizeDelta of -20, the size becomes 780 x 580.
RectTransform::Placement RectTransform::placeIn(const Rect& parent) const {
    Vector2 pMin{parent.x, parent.y};
    Vector2 pSize{parent.width, parent.height};
    Vector2 aMin = pMin + Vector2::scale(pSize, anchorMin);
    Vector2 aMax = pMin + Vector2::scale(pSize, anchorMax);
    Vector2 span = aMax - aMin;
    Vector2 size = span + sizeDelta;
    Vector2 pivotPos = aMin + Vector2::scale(span, pivot) + anchoredPosition;

    Placement p;
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Scale and rotation from the Transform, seen straight on as an overlay sees them.
    const Transform* t = transform();
    Vector3 s = t->localScale();
    Quaternion q = t->localRotation();
    // Dropping z flattens the rotated axes: a 60 degree turn about y leaves x at half its length,
    // so the element looks half as wide.
    Vector3 ax = q * Vector3(s.x, 0, 0);
    Vector3 ay = q * Vector3(0, s.y, 0);
    p.toParent = {{ax.x, ax.y}, {ay.x, ay.y}, pivotPos};
    return p;
}

// Recurses upwards until it meets a root canvas or runs out of parents, then composes the maps on
// the way back. A canvas that is not a root is treated like any other object here.
bool RectTransform::frameFor(const Transform* t, Affine2& toScreen, Rect& rect) {
    if (!t) {
        Vector2 screen = Canvas::screenSize();
        toScreen = Affine2::identity();
        rect = {0, 0, screen.x, screen.y};
        return false;
    }
    GameObject* go = objectOf(t);
    if (Canvas* c = go->getComponent<Canvas>(); c && c->isRootCanvas()) {
        toScreen = c->canvasToScreen();
        rect = c->rect();
        return true;
    }
    if (auto* rt = go->getComponent<RectTransform>()) {
        Affine2 parentToScreen;
        Rect parentRect;
        bool inCanvas = frameFor(parentOf(t), parentToScreen, parentRect);
        Placement p = rt->placeIn(parentRect);
        // The child's map applies first, then the parent's, so the order of this product matters.
        toScreen = parentToScreen * p.toParent;
        rect = p.rect;
        return inCanvas;
    }
    return frameFor(parentOf(t), toScreen, rect);
}

Rect RectTransform::rect() const {
    Affine2 m;
    Rect r;
    frameFor(transform(), m, r);
    return r;
}

Affine2 RectTransform::localToScreen() const {
    Affine2 m;
    Rect r;
    frameFor(transform(), m, r);
    return m;
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Affine2 m;
    Rect r;
    frameFor(transform(), m, r);
    Vector2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    std::array<Vector3, 4> out;
    for (int i = 0; i < 4; ++i)
        out[i] = Vector3(m.apply(c[i]));
    return out;
}

Rect RectTransform::screenRect() const {
    auto c = GetWorldCorners();
    // Rotation or negative scale can put any corner at an extreme, so all four are compared.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::screenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const {
    return localToScreen().inverseApply(screenPoint, localPoint);
}

// Testing in local space keeps the hit area exact for rotated elements. Points on the edges count
// as inside, and a collapsed rectangle contains nothing.
bool RectTransform::containsScreenPoint(Vector2 screenPoint) const {
    Affine2 m;
    Rect r;
    frameFor(transform(), m, r);
    Vector2 local;
    if (!m.inverseApply(screenPoint, local)) return false;
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Vector2::scale(sizeDelta, pivot);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2::scale(sizeDelta, Vector2(1, 1) - pivot);
}

// Moves the lower-left corner while the upper-right one stays put. From the defaults (-50 to 50),
// setting -30 gives an offset of 20, a size of 80 and a position of 10, so offsetMax() is still 10
// + 40 = 50.
void RectTransform::setOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += Vector2::scale(offset, Vector2(1, 1) - pivot);
}

void RectTransform::setOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta += offset;
    anchoredPosition += Vector2::scale(offset, pivot);
}

// Returns the nearest canvas, starting with this object's own, which may be nested and so differ
// from the root canvas that frameFor() stops at.
Canvas* RectTransform::canvas() const {
    for (const Transform* t = transform(); t; t = parentOf(t))
        if (Canvas* c = objectOf(t)->getComponent<Canvas>()) return c;
    return nullptr;
}

} // namespace engine
