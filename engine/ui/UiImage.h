#pragma once
// A sprite (or a flat colour without one) filling its rectangle, optionally cut by a fill amount:
// horizontally, vertically, or radially as a clock hand sweeps (gauges, cool-downs).
// Scene files and game code name the component "Image"; the C++ name keeps clear of engine/image's
// pixel Image.

#include <memory>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

class UiImage : public Graphic {
public:
    // Numbered as scene authors know them. Sprites carry no borders, so there is no sliced or tiled
    // drawing: anything but Filled draws as Simple.
    enum class Type { Simple = 0, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values per method (ints in files):
    //   Horizontal: 0 left, 1 right.  Vertical: 0 bottom, 1 top.
    //   Radial90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the corner it turns about).
    //   Radial180: 0 bottom, 1 left, 2 top, 3 right (the edge it turns about).
    //   Radial360: 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f; // 0..1
    bool fillClockwise = true;
    int fillOrigin = 0;
    bool preserveAspect = false; // fit the sprite inside the rectangle instead of stretching it

    // The filled part of `rect` as a convex polygon (counter-clockwise or clockwise, fan order);
    // empty when nothing is filled.
    static std::vector<Vector2> fillPolygon(const Rect& rect, FillMethod method, float amount, int origin,
                                            bool clockwise);
    // The rectangle the sprite is drawn in: `rect` itself, or fitted to the sprite with preserveAspect.
    Rect drawRect(const Rect& rect) const;

    void populate(UiDrawList& list, const Affine2& toScreen, const Rect& rect, Color tint) const override;
};

} // namespace engine
