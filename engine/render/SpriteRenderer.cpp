#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

bool SpriteRenderer::worldBounds(Bounds& out) const {
    if (!sprite) return false;
    out = transformBounds(transform()->localToWorldMatrix(), sprite->bounds());
    return true;
}

bool SpriteRenderer::worldCorners(Vector3 out[4]) const {
    if (!sprite) return false;
    Vector3 c[4];
    sprite->localCorners(c);
    // Flips mirror the quad about the pivot; the texture rect stays attached to the same corners.
    for (auto& p : c) {
        if (flipX) p.x = -p.x;
        if (flipY) p.y = -p.y;
    }
    Matrix4x4 m = transform()->localToWorldMatrix();
    for (int i = 0; i < 4; ++i)
        out[i] = m.multiplyPoint3x4(c[i]);
    return true;
}

} // namespace engine
