/*
 * Draws a texture as a single quad, passing its four corners through the given transform so
 * rotation and scale need no separate handling.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

void RawImage::populate(UiDrawList& list, const Affine2& m, const Rect& r, Color tint) const {
    // An empty rectangle or a fully transparent tint adds no quad.
    if (r.width <= 0.0f || r.height <= 0.0f || tint.a <= 0.0f) return;
    const Rect& uv = uvRect;
    list.addQuad(texture.get(), {m.apply({r.x, r.y}), {uv.x, uv.y}, tint},
                 {m.apply({r.x, r.y + r.height}), {uv.x, uv.y + uv.height}, tint},
                 {m.apply({r.x + r.width, r.y + r.height}), {uv.x + uv.width, uv.y + uv.height}, tint},
                 {m.apply({r.x + r.width, r.y}), {uv.x + uv.width, uv.y}, tint});
}

} // namespace engine
