#pragma once
// A rectangle of a texture drawn as a flat quad: `rect` in texture pixels (origin bottom-left),
// `pivot` normalised within the rect (0.5, 0.5 is the centre), `pixelsPerUnit` texture pixels per
// world unit. Content sprites are content/sprites/<name>.json ({"texture", "rect", "pivot",
// "pixelsPerUnit"}) or, failing that, a whole texture of that name with a centred pivot.

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Sprite : public Asset {
public:
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    // The whole texture.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture);

    std::shared_ptr<Texture2D> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    // Local-space box of the quad (z extent 0), pivot at the origin.
    Bounds bounds() const;
    // Local-space corners: bottom-left, top-left, top-right, bottom-right.
    void localCorners(Vector3 out[4]) const;
};

} // namespace engine
