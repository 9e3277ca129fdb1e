#pragma once
// Base of everything a canvas draws (images, raw images, text). A graphic is also what the event
// system's ray casts hit: a click lands on the topmost graphic with raycastTarget set, then goes to
// the nearest handler on it or above it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"

namespace engine {

class Canvas;
class RectTransform;
class UiDrawList;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // A colour multiplied into the drawn one by controls (button tints, toggle marks); never saved.
    Color rendererColor() const { return rendererColor_; }
    void setRendererColor(Color c) { rendererColor_ = c; }
    void setRendererAlpha(float a) { rendererColor_.a = a; }
    // color x rendererColor, with the alpha of the canvas groups above multiplied in.
    Color drawColor(float groupAlpha) const;

    // Appends this graphic's geometry: `toScreen` maps its local space (canvas units, pivot at the
    // origin) to pixels, `rect` is its rectangle there, `tint` its final colour.
    virtual void populate(UiDrawList& list, const Affine2& toScreen, const Rect& rect, Color tint) const = 0;
    // Whether a point of the rectangle (local space) counts as a hit.
    virtual bool hitsLocalPoint(Vector2 local, const Rect& rect) const;

    // Graphics need a rectangle; one is added when the file did not give one.
    void awake() override;

private:
    Color rendererColor_ = Color::white();
};

} // namespace engine
