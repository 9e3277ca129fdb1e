/*
 * Draws a camera's sprites into the CPU pixels of its target texture. The one-argument render()
 * finds the visible sprites through a Frustum and passes them to the other overload, which fetches
 * GPU pixels if they are still needed, clears, sorts and rasterises. It ends by marking the
 * texture as CPU-written, which the GL device relies on to know when to upload the canvas.
 */
#include "engine/render/CanvasRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SpriteRasterizer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void CanvasRenderer::render(Camera& camera) {
    std::vector<SpriteRenderer*> seen;
    Frustum f(camera);
    World* world = camera.gameObject()->world();
    for (Renderer* r : RenderRegistry::renderers()) {
        auto* s = dynamic_cast<SpriteRenderer*>(r);
        Bounds b;
        // The registry is not split by world, so sprites of other worlds are dropped here, as are
        // those that have no bounds.
        if (!s || s->gameObject()->world() != world || !s->worldBounds(b)) continue;
        if (f.sees(b, s->gameObject()->layer())) seen.push_back(s);
    }
    render(camera, std::move(seen));
}

// Depth is measured from each sprite's transform position along the view axis and computed once
// per sprite, not in every comparison. The enable serial settles ties, so overlapping sprites at
// equal depth do not swap between frames.
void CanvasRenderer::sortBackToFront(const Camera& camera, std::vector<SpriteRenderer*>& sprites) {
    const Vector3 pos = camera.transform()->position(), fwd = camera.transform()->forward();
    struct Key {
        SpriteRenderer* s;
        float depth;
    };
    std::vector<Key> keys;
    keys.reserve(sprites.size());
    for (auto* s : sprites)
        keys.push_back({s, Vector3::dot(s->transform()->position() - pos, fwd)});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.s->sortingOrder != b.s->sortingOrder) return a.s->sortingOrder < b.s->sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.s->enableSerial() < b.s->enableSerial();
    });
    for (size_t i = 0; i < keys.size(); ++i)
        sprites[i] = keys[i].s;
}

void CanvasRenderer::render(Camera& camera, std::vector<SpriteRenderer*> sprites) {
    RenderTexture* rt = camera.targetTexture.get();
    if (!rt) return;
    const int w = rt->width(), h = rt->height();
    const bool clears =
        camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox;
    const Rect pr = camera.pixelRect();
    const bool fullRect = pr.x <= 0 && pr.y <= 0 && pr.width >= w && pr.height >= h;
    // Drawing on top of what a GPU camera left there: bring those pixels over first.
    if (!rt->latestOnCpu() && (!clears || !fullRect) && GraphicsDevice::current().hasGpu()) {
        std::vector<Color32> px;
        if (GraphicsDevice::current().readPixels(rt, 0, 0, w, h, px)) rt->cpuPixels() = std::move(px);
    }

    // The pointer is taken after the read-back above, because that move replaces the pixel buffer.
    SpriteRasterizer raster(rt->cpuPixels().data(), w, h);
    // Edges are rounded rather than sizes, so neighbouring viewports share a boundary: two halves
    // of a 101 pixel target both use lround(50.5) = 51, without gap or overlap.
    raster.setClip(static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(pr.y)),
                   static_cast<int>(std::lround(pr.x + pr.width)),
                   static_cast<int>(std::lround(pr.y + pr.height)));
    if (clears) raster.clear(Color32(camera.backgroundColor));

    sortBackToFront(camera, sprites);
    const Matrix4x4 vp = camera.projectionMatrix() * camera.worldToCameraMatrix();
    // Clip space -1..1 maps onto the camera's pixel rect, so x = 0 in a rect 200 wide starting at
    // 0 becomes pixel 100.
    auto toPixel = [&](Vector3 world) {
        Vector4 c = vp * Vector4{world.x, world.y, world.z, 1.0f};
        float iw = c.w != 0 ? 1.0f / c.w : 1.0f;
        return Vector2{pr.x + (c.x * iw + 1.0f) * 0.5f * pr.width,
                       pr.y + (c.y * iw + 1.0f) * 0.5f * pr.height};
    };
    for (SpriteRenderer* s : sprites) {
        Vector3 corners[4];
        const Sprite* sp = s->sprite.get();
        if (!sp || !sp->texture || !s->worldCorners(corners)) continue;
        const int rx = static_cast<int>(std::lround(sp->rect.x)),
                  ry = static_cast<int>(std::lround(sp->rect.y));
        const int rw = static_cast<int>(std::lround(sp->rect.width)),
                  rh = static_cast<int>(std::lround(sp->rect.height));
        // A rect that rounds to nothing would make the divisions below divide by zero.
        if (rw <= 0 || rh <= 0) continue;
        const Vector2 o = toPixel(corners[0]);
        // ex and ey are the steps in target pixels for one texel along the sprite's width and
        // height: 32 texels spread over 64 pixels give a step of length 2. Corners 3 and 1 are the
        // neighbours of corner 0 along those axes, so rotation and flips are carried by the
        // vectors.
        const Vector2 ex = (toPixel(corners[3]) - o) / static_cast<float>(rw);
        const Vector2 ey = (toPixel(corners[1]) - o) / static_cast<float>(rh);
        raster.draw(*sp->texture, rx, ry, rw, rh, o, ex, ey, Color32(s->color),
                    sp->texture->filterMode != FilterMode::Point);
    }
    rt->markCpuWritten();
}

} // namespace engine
