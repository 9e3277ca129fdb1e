#pragma once
// Rectangle layout beside an object's Transform: anchors in the parent rectangle, a pivot, a
// position relative to the anchors and a size delta. Local scale and rotation come from the
// Transform. Units are canvas units; screen results are pixels with the origin bottom-left.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f}; // fractions of the parent rectangle
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0}; // pivot relative to the anchor reference point, canvas units
    Vector2 sizeDelta{100, 100};    // size minus the distance between the anchors, canvas units
    Vector2 pivot{0.5f, 0.5f};      // fraction of this rectangle that sits at the position

    // Where this rectangle sits in a parent frame.
    struct Placement {
        Affine2 toParent; // local space (origin at the pivot) to the parent's local space
        Rect rect;        // this rectangle in local space
    };
    Placement placeIn(const Rect& parentRect) const;

    // This rectangle in local space (the pivot at the origin).
    Rect rect() const;
    // Local space to screen pixels through the parent chain and the canvas.
    Affine2 localToScreen() const;
    // Screen pixel corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Smallest screen rectangle holding the corners.
    Rect screenRect() const;
    bool containsScreenPoint(Vector2 screenPoint) const;
    // False when the rectangle has collapsed (zero scale).
    bool screenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const;

    // Lower-left and upper-right corners relative to their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void setOffsetMin(Vector2 v);
    void setOffsetMax(Vector2 v);

    // The canvas this element is laid out on (null outside any canvas).
    Canvas* canvas() const;

    // The frame a child of `t` is laid out in: its rectangle and its map to the screen. Objects
    // with a plain Transform pass their parent's frame through. False outside any canvas (the
    // frame is then the screen in pixels).
    static bool frameFor(const Transform* t, Affine2& toScreen, Rect& rect);
};

} // namespace engine
