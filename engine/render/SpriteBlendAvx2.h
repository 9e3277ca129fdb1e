#pragma once
// AVX2 versions of the sprite rasteriser's row kernels, 8 pixels a step with masked loads and
// stores for the last few, so a row costs no scalar work. They use exactly the integer operations
// of the SSE2 and scalar kernels (bit-identical results) and only run when the CPU has AVX2.

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class SpriteBlendAvx2 {
public:
    // Defined with the scalar code: this file is compiled for AVX2, the check must not be.
    static bool available();
    // Blends `rows` rows of n texels (untinted) onto dst; strides in pixels.
    static void blendRect(Color32* dst, int dstStride, const Color32* src, int srcStride, int n, int rows,
                          Color32 tint);
    // Blends lerp(a[k], b[k], w) onto dst.
    static void blendRowLerp(Color32* dst, const Color32* a, const Color32* b, int n, uint32_t w,
                             Color32 tint);
    // out[k] = lerp(row[i0 + k], row[i0 + k + 1], w) for k in [k0, k1), all taps inside the row.
    static void lerpRow(Color32* out, const Color32* row, int k0, int k1, int i0, uint32_t w);
};

} // namespace engine
