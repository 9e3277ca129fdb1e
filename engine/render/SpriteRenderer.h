#pragma once
// Draws a sprite tinted by `color` in its object's XY plane. Sprites are blended and drawn back to
// front: lower sortingOrder first, then farther from the camera first, then in the order they were
// enabled. A camera that renders on the CPU draws them with the software rasteriser, so a canvas of
// sprites has the same pixels headless and in a window.

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    bool worldBounds(Bounds& out) const override;
    // World-space corners of the drawn quad (bottom-left, top-left, top-right, bottom-right of the
    // sprite rect, after flips); false without a sprite.
    bool worldCorners(Vector3 out[4]) const;
};

} // namespace engine
