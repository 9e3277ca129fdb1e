/*
 * Builds sprites from a texture rectangle and turns that rectangle into a quad in world units.
 * create() settles rect and pixelsPerUnit; localCorners() derives the quad from them and the
 * pivot, and bounds() works from those corners. Nothing is cached, so a later change to the public
 * fields shows in the next call.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        // The rect must lie inside the texture; a bad one is trimmed rather than read out of bounds.
        Rect clipped = rect;
        clipped.x = std::clamp(rect.x, 0.0f, static_cast<float>(texture->width()));
        clipped.y = std::clamp(rect.y, 0.0f, static_cast<float>(texture->height()));
        // Uses the already clamped x: on a texture 64 pixels wide, x = 50 with width 30 leaves 14.
        // It also keeps the upper limit from going negative, as std::clamp requires.
        clipped.width = std::clamp(rect.width, 0.0f, texture->width() - clipped.x);
        clipped.height = std::clamp(rect.height, 0.0f, texture->height() - clipped.y);
        if (!(clipped == rect))
            Log::warning("Sprite.create: rect outside texture \"" + texture->name + "\"; trimmed to fit");
        rect = clipped;
        s->name = texture->name;
    }
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture) {
    Rect r{0, 0, texture ? static_cast<float>(texture->width()) : 0.0f,
           texture ? static_cast<float>(texture->height()) : 0.0f};
    return create(std::move(texture), r);
}

void Sprite::localCorners(Vector3 out[4]) const {
    const float w = rect.width / pixelsPerUnit, h = rect.height / pixelsPerUnit;
    // A 200x100 rect at 100 pixels per unit with a centred pivot spans (-1, -0.5) to (1, 0.5).
    const float x0 = -pivot.x * w, y0 = -pivot.y * h;
    out[0] = {x0, y0, 0};
    out[1] = {x0, y0 + h, 0};
    out[2] = {x0 + w, y0 + h, 0};
    out[3] = {x0 + w, y0, 0};
}

Bounds Sprite::bounds() const {
    Vector3 c[4];
    localCorners(c);
    Bounds b;
    // Corners 0 and 2 are opposite, so this depends on the order localCorners() writes.
    b.center = (c[0] + c[2]) * 0.5f;
    b.extents = (c[2] - c[0]) * 0.5f;
    return b;
}

} // namespace engine
