/*
 * Blends rows of 8-bit RGBA pixels eight at a time with AVX2 integer arithmetic. Pixels are
 * widened to 16 bits per channel, optionally mixed between two source pixels, tinted, laid over
 * the destination and packed back to bytes. Rows whose length is not a multiple of eight end in a
 * masked step that touches no pixel past the end. The callers must run this only on a CPU with
 * AVX2; without SIDESLIP_RASTER_AVX2 the functions are empty.
 */
#include "engine/render/SpriteBlendAvx2.h"

#if defined(SIDESLIP_RASTER_AVX2)
#include <immintrin.h>

namespace engine {
namespace {

// Rounded x / 255 without a division, for x up to 255 * 255. That largest x is 65025: plus 128 it
// still fits in 16 unsigned bits, and 65153 * 257 >> 16 gives 255.
inline __m256i div255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The weights must add up to 256, which keeps the sum within 16 unsigned bits (at most 255 * 256 +
// 128 = 65408). With a = 100, b = 200, w0 = 192 and w1 = 64 the result is 32128 >> 8 = 125.
inline __m256i lerp16(__m256i a, __m256i b, __m256i w0, __m256i w1) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, w0), _mm256_mullo_epi16(b, w1)),
                         _mm256_set1_epi16(128)),
        8);
}

struct Blend {
    __m256i zero = _mm256_setzero_si256();
    __m256i t16;
    __m256i rgbMask = _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
    __m256i alpha255 = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    __m256i c255 = _mm256_set1_epi16(255);
    // Alpha is the last byte of a pixel in memory, so the top byte of each little-endian 32-bit
    // lane.
    __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));

    explicit Blend(Color32 t)
        : t16(_mm256_setr_epi16(t.r, t.g, t.b, t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b,
                                t.a)) {}

    // Tint, then "over" onto d; s and d hold two pixels per 128-bit lane as 16-bit channels.
    __m256i half(__m256i s, __m256i d) const {
        s = div255(_mm256_mullo_epi16(s, t16));
        // Copies each pixel's tinted alpha into all four of its channels, to serve as the blend
        // weight.
        __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
        // With 255 in the alpha channel the same formula also gives "over" alpha: a + d * (255 -
        // a) / 255. For colour, s = 200 and d = 100 at a = 128 give 38300 / 255, rounded to 150.
        __m256i sc = _mm256_or_si256(_mm256_and_si256(s, rgbMask), alpha255);
        return div255(
            _mm256_add_epi16(_mm256_mullo_epi16(sc, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, a))));
    }
    __m256i blend8(__m256i s, __m256i d) const {
        // Unpack and pack both work within 128-bit lanes, so the pixels come back in their
        // original order.
        return _mm256_packus_epi16(half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                   half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
    }
    // True only when all eight alphas are 0. Tinting cannot raise a zero alpha and blending it
    // would leave the destination as it was, so callers may skip the batch.
    bool transparent(__m256i s) const { return _mm256_testz_si256(s, alphaBytes); }
};

// Lanes 0..m-1 on.
inline __m256i laneMask(int m) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(m), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
inline __m256i load(const Color32* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline __m256i loadMasked(const Color32* p, __m256i m) {
    // Lanes that are off are not read and come back as 0, so a row may end at the edge of its
    // buffer and the unused lanes never defeat the transparent() test.
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), m);
}
inline void store(Color32* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline void storeMasked(Color32* p, __m256i m, __m256i v) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), m, v);
}

} // namespace

void SpriteBlendAvx2::blendRect(Color32* dst, int dstStride, const Color32* src, int srcStride, int n,
                                int rows, Color32 tint) {
    const Blend b(tint);
    // n = 13 gives one full batch of 8 and a tail of 5. Strides count pixels, not bytes.
    const int full = n & ~7;
    const __m256i tail = laneMask(n - full);
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        // The canvas is far larger than the caches: ask for a later row's pixels early.
        if (r + 2 < rows) {
            const char* ahead = reinterpret_cast<const char*>(dst + 2 * dstStride);
            // One request per 64 bytes, the usual cache line; a pixel takes 4 bytes.
            for (int byte = 0; byte < n * 4; byte += 64)
                _mm_prefetch(ahead + byte, _MM_HINT_T0);
        }
        int i = 0;
        for (; i < full; i += 8) {
            __m256i s = load(src + i);
            if (b.transparent(s)) continue;
            store(dst + i, b.blend8(s, load(dst + i)));
        }
        if (i < n) {
            __m256i s = loadMasked(src + i, tail);
            if (!b.transparent(s)) storeMasked(dst + i, tail, b.blend8(s, loadMasked(dst + i, tail)));
        }
    }
}

void SpriteBlendAvx2::blendRowLerp(Color32* dst, const Color32* a, const Color32* bRow, int n, uint32_t w,
                                   Color32 tint) {
    const Blend b(tint);
    const __m256i w1 = _mm256_set1_epi16(static_cast<short>(w)),
                  w0 = _mm256_set1_epi16(static_cast<short>(256 - w));
    // Filters between the two rows before tinting, with w as the share of bRow out of 256; w = 0
    // gives row a exactly.
    auto filtered = [&](__m256i va, __m256i vb, __m256i d) {
        return _mm256_packus_epi16(
            b.half(lerp16(_mm256_unpacklo_epi8(va, b.zero), _mm256_unpacklo_epi8(vb, b.zero), w0, w1),
                   _mm256_unpacklo_epi8(d, b.zero)),
            b.half(lerp16(_mm256_unpackhi_epi8(va, b.zero), _mm256_unpackhi_epi8(vb, b.zero), w0, w1),
                   _mm256_unpackhi_epi8(d, b.zero)));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i va = load(a + i), vb = load(bRow + i);
        // The OR has a zero alpha only where both rows do, so a batch is skipped only if neither
        // row adds anything.
        if (b.transparent(_mm256_or_si256(va, vb))) continue;
        store(dst + i, filtered(va, vb, load(dst + i)));
    }
    if (i < n) {
        const __m256i m = laneMask(n - i);
        __m256i va = loadMasked(a + i, m), vb = loadMasked(bRow + i, m);
        if (!b.transparent(_mm256_or_si256(va, vb)))
            storeMasked(dst + i, m, filtered(va, vb, loadMasked(dst + i, m)));
    }
}

// Sets out[k] to the mix of row[i0 + k] and its right neighbour for k0 <= k < k1, replacing what
// was there. The neighbour means row must be readable up to and including index i0 + k1. With k0 =
// 0 and k1 = 10, one batch covers 0 to 7 and the masked step 8 to 9.
void SpriteBlendAvx2::lerpRow(Color32* out, const Color32* row, int k0, int k1, int i0, uint32_t w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w1 = _mm256_set1_epi16(static_cast<short>(w)),
                  w0 = _mm256_set1_epi16(static_cast<short>(256 - w));
    auto lerp8px = [&](__m256i a, __m256i b) {
        return _mm256_packus_epi16(
            lerp16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), w0, w1),
            lerp16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), w0, w1));
    };
    int k = k0;
    for (; k + 8 <= k1; k += 8)
        store(out + k, lerp8px(load(row + i0 + k), load(row + i0 + k + 1)));
    if (k < k1) {
        const __m256i m = laneMask(k1 - k);
        storeMasked(out + k, m, lerp8px(loadMasked(row + i0 + k, m), loadMasked(row + i0 + k + 1, m)));
    }
}

} // namespace engine

#else

namespace engine {
// These let a build without the macro link, but they leave the destination untouched.
void SpriteBlendAvx2::blendRect(Color32*, int, const Color32*, int, int, int, Color32) {}
void SpriteBlendAvx2::blendRowLerp(Color32*, const Color32*, const Color32*, int, uint32_t, Color32) {}
void SpriteBlendAvx2::lerpRow(Color32*, const Color32*, int, int, int, uint32_t) {}
} // namespace engine

#endif
