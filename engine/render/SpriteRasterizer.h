#pragma once
// Software drawing of textured, tinted parallelograms (sprites seen by an orthographic camera) into
// an RGBA32 pixel buffer, bottom row first. Blending is "over" with straight alpha, the same as the
// GPU sprite shader: rgb = src * a + dst * (1 - a), alpha = a + dst.a * (1 - a), with src = texel *
// tint. Pixels are covered when their centre is inside the quad. All arithmetic is 8-bit integer with
// exact rounding, and the SIMD and scalar paths give identical bytes, so a canvas is reproducible
// to the bit on any machine.
//
// Native-size bilinear stamps (one texel per pixel, up to 128x128 texels) snap their sub-pixel
// offset to 1/8 pixel and reuse a pre-filtered copy of the brush, which makes them as cheap as
// nearest ones; the filter sees a texture's pixels as of its last Apply(), as the GPU does. Other
// bilinear stamps filter with 8-bit weights as they draw.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture2D;

class SpriteRasterizer {
public:
    SpriteRasterizer(Color32* pixels, int width, int height)
        : px_(pixels), w_(width), h_(height), cx1_(width), cy1_(height) {}

    // Limits drawing and clearing to pixels x0 <= x < x1, y0 <= y < y1 (a camera's viewport).
    void setClip(int x0, int y0, int x1, int y1);
    void clear(Color32 c);

    // Draws the texel rectangle (rx, ry, rw, rh) of `tex`. Texel-rect point (u, v) (texel units, origin
    // at the rect's bottom-left) lands at pixel position origin + ex * u + ey * v.
    void draw(const Texture2D& tex, int rx, int ry, int rw, int rh, Vector2 origin, Vector2 ex, Vector2 ey,
              Color32 tint, bool bilinear);

    // AVX2 kernels run when the CPU has them; switching them off (tests, comparisons) must not change
    // a single byte.
    static void setWideVectors(bool allowed);
    static bool wideVectors();

private:
    void drawAxisAligned(const Texture2D& tex, int rx, int ry, int rw, int rh, Vector2 o, float sx, float sy,
                         Color32 tint, bool bilinear);
    void drawGeneral(const Texture2D& tex, int rx, int ry, int rw, int rh, Vector2 o, Vector2 ex, Vector2 ey,
                     Color32 tint, bool bilinear);
    Color32* px_;
    int w_, h_;
    int cx0_ = 0, cy0_ = 0, cx1_, cy1_;
};

} // namespace engine
