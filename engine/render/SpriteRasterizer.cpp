#include "engine/render/SpriteRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/SpriteBlendAvx2.h"
#include "engine/render/Texture2D.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define SIDESLIP_RASTER_SSE2 1
#endif

namespace engine {

namespace {
bool g_wideVectors = true;
}

bool SpriteBlendAvx2::available() {
#if defined(SIDESLIP_RASTER_AVX2)
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && g_wideVectors;
#else
    return false;
#endif
}

void SpriteRasterizer::setWideVectors(bool allowed) {
    g_wideVectors = allowed;
}
bool SpriteRasterizer::wideVectors() {
    return SpriteBlendAvx2::available();
}

namespace {

// round(x / 255) for x in 0..65025, exactly.
inline uint32_t div255(uint32_t x) {
    return ((x + 128) * 257) >> 16;
}

inline Color32 tintTexel(Color32 s, Color32 t) {
    return Color32(static_cast<uint8_t>(div255(s.r * t.r)), static_cast<uint8_t>(div255(s.g * t.g)),
                   static_cast<uint8_t>(div255(s.b * t.b)), static_cast<uint8_t>(div255(s.a * t.a)));
}

inline Color32 over(Color32 s, Color32 d) {
    const uint32_t a = s.a, ia = 255 - a;
    return Color32(
        static_cast<uint8_t>(div255(s.r * a + d.r * ia)), static_cast<uint8_t>(div255(s.g * a + d.g * ia)),
        static_cast<uint8_t>(div255(s.b * a + d.b * ia)), static_cast<uint8_t>(div255(255 * a + d.a * ia)));
}

// Two-stage 8-bit-weight filter between four texels, the way texture units do it.
inline uint8_t lerp8(uint32_t a, uint32_t b, uint32_t w) {
    return static_cast<uint8_t>((a * (256 - w) + b * w + 128) >> 8);
}
inline Color32 lerpTexel(Color32 a, Color32 b, uint32_t w) {
    return Color32(lerp8(a.r, b.r, w), lerp8(a.g, b.g, w), lerp8(a.b, b.b, w), lerp8(a.a, b.a, w));
}

// Blends n texels (untinted) onto dst with the tint.
void blendRow(Color32* dst, const Color32* src, int n, Color32 tint) {
    int i = 0;
#if SIDESLIP_RASTER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i t16 = _mm_setr_epi16(tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a);
    const __m128i c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257), c255 = _mm_set1_epi16(255);
    const __m128i rgbMask = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alpha255 = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto div = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, c128), c257); };
    auto half = [&](__m128i s, __m128i d) {
        s = div(_mm_mullo_epi16(s, t16));
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        __m128i sc = _mm_or_si128(_mm_and_si128(s, rgbMask), alpha255);
        return div(_mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(d, _mm_sub_epi16(c255, a))));
    };
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Fully transparent texels leave the canvas exactly as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBytes), zero)) == 0xFFFF) continue;
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        if (src[i].a == 0) continue;
        dst[i] = over(tintTexel(src[i], tint), dst[i]);
    }
}

#if SIDESLIP_RASTER_SSE2
// Lerp of 16-bit lanes: (a * (256 - w) + b * w + 128) >> 8, the same as lerp8 per channel.
inline __m128i lerp16(__m128i a, __m128i b, __m128i w0, __m128i w1) {
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, w0), _mm_mullo_epi16(b, w1)), _mm_set1_epi16(128)), 8);
}
#endif

// One filtered row: out[k] = lerp(row[i0 + k], row[i0 + k + 1], w) with columns clamped to 0..rw-1.
// Only the outermost pixel on each side can have a clamped tap (i0 >= -1), where both taps are the
// same texel and the lerp is that texel.
void lerpRowConstant(Color32* out, const Color32* row, int i0, int n, int rw, uint32_t w) {
    int k = 0;
    while (k < n && i0 + k < 0)
        out[k++] = row[0];
    int k1 = std::clamp(rw - 1 - i0, k, n); // pixels before k1 have both taps inside the row
    if (SpriteBlendAvx2::available()) {
        SpriteBlendAvx2::lerpRow(out, row, k, k1, i0, w);
        k = k1;
    }
#if SIDESLIP_RASTER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i w1 = _mm_set1_epi16(static_cast<short>(w)),
                  w0 = _mm_set1_epi16(static_cast<short>(256 - w));
    for (; k + 4 <= k1; k += 4) {
        const int i = i0 + k;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 1));
        __m128i lo = lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), w0, w1);
        __m128i hi = lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), w0, w1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < k1; ++k)
        out[k] = lerpTexel(row[i0 + k], row[i0 + k + 1], w);
    for (; k < n; ++k)
        out[k] = row[std::clamp(i0 + k, 0, rw - 1)];
}

// Blends lerp(a[k], b[k], w) (untinted) onto dst with the tint: the vertical half of a bilinear
// filter fused with the blend, so filtered texels never go through memory.
void blendRowLerp(Color32* dst, const Color32* a, const Color32* b, int n, uint32_t w, Color32 tint) {
    if (SpriteBlendAvx2::available()) {
        SpriteBlendAvx2::blendRowLerp(dst, a, b, n, w, tint);
        return;
    }
    int i = 0;
#if SIDESLIP_RASTER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i t16 = _mm_setr_epi16(tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b, tint.a);
    const __m128i c128 = _mm_set1_epi16(128), c257 = _mm_set1_epi16(257), c255 = _mm_set1_epi16(255);
    const __m128i rgbMask = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alpha255 = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i w1 = _mm_set1_epi16(static_cast<short>(w)),
                  w0 = _mm_set1_epi16(static_cast<short>(256 - w));
    auto div = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, c128), c257); };
    auto half = [&](__m128i s, __m128i d) {
        s = div(_mm_mullo_epi16(s, t16));
        __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        __m128i sc = _mm_or_si128(_mm_and_si128(s, rgbMask), alpha255);
        return div(_mm_add_epi16(_mm_mullo_epi16(sc, al), _mm_mullo_epi16(d, _mm_sub_epi16(c255, al))));
    };
    for (; i + 4 <= n; i += 4) {
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(va, vb), alphaBytes), zero)) ==
            0xFFFF)
            continue;
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = half(lerp16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), w0, w1),
                          _mm_unpacklo_epi8(d, zero));
        __m128i hi = half(lerp16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), w0, w1),
                          _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        if (a[i].a == 0 && b[i].a == 0) continue;
        dst[i] = over(tintTexel(lerpTexel(a[i], b[i], w), tint), dst[i]);
    }
}

// Texel index and 8-bit weight of a bilinear sample at texel-space coordinate u (texel centres at
// i + 0.5); a weight of 256 rolls over to the next texel.
inline void bilinearTap(float u, int& i, uint32_t& w) {
    const float s = u - 0.5f;
    const float f = std::floor(s);
    i = static_cast<int>(f);
    w = static_cast<uint32_t>((s - f) * 256.0f + 0.5f);
    if (w >= 256) {
        ++i;
        w = 0;
    }
}

// Asks for the canvas pixels of a later row ahead of time: stamps land anywhere on a canvas far
// larger than the caches, and waiting for each row's pixels otherwise dominates the cost.
inline void prefetchRow(const Color32* p, int n) {
#if SIDESLIP_RASTER_SSE2
    const char* c = reinterpret_cast<const char*>(p);
    for (int b = 0; b < n * 4; b += 64)
        _mm_prefetch(c + b, _MM_HINT_T0);
    _mm_prefetch(c + n * 4 - 1, _MM_HINT_T0);
#else
    (void)p;
    (void)n;
#endif
}

// One bilinear sample from taps a0 b0 (row j) and a1 b1 (row j + 1): the same two-stage 8-bit lerp
// as lerpTexel, done on all four channels at once.
inline Color32 bilinearSample(Color32 a0, Color32 b0, Color32 a1, Color32 b1, uint32_t wx, uint32_t wy) {
#if SIDESLIP_RASTER_SSE2
    auto bits = [](Color32 c) {
        return static_cast<int>(c.r | (c.g << 8) | (c.b << 16) | (uint32_t(c.a) << 24));
    };
    const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
    const short x1 = static_cast<short>(wx), x0 = static_cast<short>(256 - wx);
    const short y1 = static_cast<short>(wy), y0 = static_cast<short>(256 - wy);
    const __m128i wxv = _mm_setr_epi16(x0, x0, x0, x0, x1, x1, x1, x1);
    const __m128i wyv = _mm_setr_epi16(y0, y0, y0, y0, y1, y1, y1, y1);
    // Each register: left tap in the low four lanes, right tap in the high four.
    __m128i r0 = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_setr_epi32(bits(a0), bits(b0), 0, 0), zero), wxv);
    __m128i r1 = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_setr_epi32(bits(a1), bits(b1), 0, 0), zero), wxv);
    __m128i h0 = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(r0, _mm_srli_si128(r0, 8)), c128), 8);
    __m128i h1 = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(r1, _mm_srli_si128(r1, 8)), c128), 8);
    __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi64(h0, h1), wyv);
    v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), c128), 8);
    const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero)));
    return Color32(static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                   static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 24));
#else
    return lerpTexel(lerpTexel(a0, b0, wx), lerpTexel(a1, b1, wx), wy);
#endif
}

// One filtered row of a scaled stamp: out[k] = lerp(row[a[k]], row[b[k]], w[k]), with w4 holding
// each weight four times.
void lerpRowTable(Color32* out, const Color32* row, const int* a, const int* b, const uint32_t* w,
                  const uint16_t* w4, int n) {
    int k = 0;
#if SIDESLIP_RASTER_SSE2
    const __m128i zero = _mm_setzero_si128(), c256 = _mm_set1_epi16(256);
    auto bits = [row](int i) {
        const Color32 c = row[i];
        return static_cast<int>(c.r | (c.g << 8) | (c.b << 16) | (uint32_t(c.a) << 24));
    };
    for (; k + 4 <= n; k += 4) {
        const __m128i ta = _mm_setr_epi32(bits(a[k]), bits(a[k + 1]), bits(a[k + 2]), bits(a[k + 3]));
        const __m128i tb = _mm_setr_epi32(bits(b[k]), bits(b[k + 1]), bits(b[k + 2]), bits(b[k + 3]));
        const __m128i wlo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w4 + 4 * k));
        const __m128i whi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w4 + 4 * k + 8));
        const __m128i lo =
            lerp16(_mm_unpacklo_epi8(ta, zero), _mm_unpacklo_epi8(tb, zero), _mm_sub_epi16(c256, wlo), wlo);
        const __m128i hi =
            lerp16(_mm_unpackhi_epi8(ta, zero), _mm_unpackhi_epi8(tb, zero), _mm_sub_epi16(c256, whi), whi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
    }
#else
    (void)w4;
#endif
    for (; k < n; ++k)
        out[k] = lerpTexel(row[a[k]], row[b[k]], w[k]);
}

// Native-size bilinear stamps: the filtered brush depends only on the sub-pixel offset, so with the
// offset snapped to 1/8 pixel there are at most 81 versions of a brush. Each is filtered once
// ((rw + 1) x (rh + 1) texels, edges clamped) and then stamped like a nearest-sampled sprite. The
// cache sees a texture's pixels as of its last Apply(), as the GPU does.
constexpr int kSubpixelSteps = 8;
constexpr int kPrefilterMaxTexels = 128 * 128;
constexpr size_t kPrefilterBudgetBytes = size_t{8} << 20;

struct Prefiltered {
    uint64_t texture, version;
    int rx, ry, rw, rh, qx, qy;
    std::vector<Color32> px;
};

// Like bilinearTap, with the weight snapped to whole steps of 1/kSubpixelSteps.
inline void snappedTap(float u, int& i, int& q) {
    const float s = u - 0.5f;
    const float f = std::floor(s);
    i = static_cast<int>(f);
    q = static_cast<int>((s - f) * kSubpixelSteps + 0.5f);
    if (q >= kSubpixelSteps) {
        ++i;
        q = 0;
    }
}

const Prefiltered& prefiltered(const Texture2D& tex, int rx, int ry, int rw, int rh, int qx, int qy) {
    thread_local std::vector<Prefiltered> cache;
    thread_local size_t bytes = 0;
    for (auto& p : cache)
        if (p.texture == tex.uid() && p.version == tex.version() && p.rx == rx && p.ry == ry && p.rw == rw &&
            p.rh == rh && p.qx == qx && p.qy == qy)
            return p;
    const size_t need = static_cast<size_t>(rw + 1) * (rh + 1) * sizeof(Color32);
    if (bytes + need > kPrefilterBudgetBytes || cache.size() >= 512) {
        cache.clear(); // a new brush or a changed one: start over rather than track ages
        bytes = 0;
    }
    Prefiltered& p = cache.emplace_back();
    p = {tex.uid(), tex.version(), rx, ry, rw, rh, qx, qy, {}};
    p.px.resize(static_cast<size_t>(rw + 1) * (rh + 1));
    bytes += need;
    const uint32_t wx = static_cast<uint32_t>(qx * (256 / kSubpixelSteps)),
                   wy = static_cast<uint32_t>(qy * (256 / kSubpixelSteps));
    const Color32* texels = tex.pixels().data();
    auto row = [&](int j) {
        return texels + static_cast<size_t>(ry + std::clamp(j, 0, rh - 1)) * tex.width() + rx;
    };
    std::vector<Color32> a(rw + 1), b(rw + 1);
    // Entry (ii, jj) is the sample between texels ii - 1, ii and rows jj - 1, jj.
    for (int jj = 0; jj <= rh; ++jj) {
        lerpRowConstant(a.data(), row(jj - 1), -1, rw + 1, rw, wx);
        lerpRowConstant(b.data(), row(jj), -1, rw + 1, rw, wx);
        Color32* out = &p.px[static_cast<size_t>(jj) * (rw + 1)];
        for (int ii = 0; ii <= rw; ++ii)
            out[ii] = lerpTexel(a[ii], b[ii], wy);
    }
    return p;
}

// Per-thread scratch rows, so drawing allocates nothing once warmed up.
struct Scratch {
    std::vector<Color32> buf, rowA, rowB;
    std::vector<int> col, colB;
    std::vector<uint32_t> colW;
    std::vector<uint16_t> colW4; // each column's weight four times, for the vector filter
};
Scratch& scratch(int n) {
    thread_local Scratch s;
    if (static_cast<int>(s.buf.size()) < n) {
        s.buf.resize(n);
        s.rowA.resize(n);
        s.rowB.resize(n);
        s.col.resize(n);
        s.colB.resize(n);
        s.colW.resize(n);
        s.colW4.resize(static_cast<size_t>(n) * 4 + 8);
    }
    return s;
}

} // namespace

void SpriteRasterizer::setClip(int x0, int y0, int x1, int y1) {
    cx0_ = std::clamp(x0, 0, w_);
    cy0_ = std::clamp(y0, 0, h_);
    cx1_ = std::clamp(x1, cx0_, w_);
    cy1_ = std::clamp(y1, cy0_, h_);
}

void SpriteRasterizer::clear(Color32 c) {
    if (cx0_ == 0 && cy0_ == 0 && cx1_ == w_ && cy1_ == h_) {
        std::fill(px_, px_ + static_cast<size_t>(w_) * h_, c);
        return;
    }
    for (int y = cy0_; y < cy1_; ++y)
        std::fill(px_ + static_cast<size_t>(y) * w_ + cx0_, px_ + static_cast<size_t>(y) * w_ + cx1_, c);
}

void SpriteRasterizer::draw(const Texture2D& tex, int rx, int ry, int rw, int rh, Vector2 o, Vector2 ex,
                            Vector2 ey, Color32 tint, bool bilinear) {
    // Keep the texel rect inside the texture so no sample can read outside it.
    rx = std::clamp(rx, 0, tex.width());
    ry = std::clamp(ry, 0, tex.height());
    rw = std::min(rw, tex.width() - rx);
    rh = std::min(rh, tex.height() - ry);
    if (rw <= 0 || rh <= 0 || tint.a == 0) return;
    const float det = ex.x * ey.y - ex.y * ey.x;
    if (std::fabs(det) < 1e-12f) return;
    // Within a thousandth of a pixel across the whole rect, a quad is taken as unrotated (or as one
    // texel per pixel): float noise from the camera projection must not force the slow paths.
    const float tol = 1e-3f;
    const bool axisAligned = std::fabs(ex.y) * rw < tol && std::fabs(ey.x) * rh < tol && ex.x > 0 && ey.y > 0;
    if (axisAligned)
        drawAxisAligned(tex, rx, ry, rw, rh, o, ex.x, ey.y, tint, bilinear);
    else
        drawGeneral(tex, rx, ry, rw, rh, o, ex, ey, tint, bilinear);
}

void SpriteRasterizer::drawAxisAligned(const Texture2D& tex, int rx, int ry, int rw, int rh, Vector2 o,
                                       float sx, float sy, Color32 tint, bool bilinear) {
    const float tol = 1e-3f;
    // Pixels whose centres fall inside the quad: o.x <= px + 0.5 < o.x + rw * sx.
    const int px0 = std::max(cx0_, static_cast<int>(std::ceil(o.x - 0.5f)));
    const int px1 = std::min(cx1_, static_cast<int>(std::ceil(o.x + rw * sx - 0.5f)));
    const int py0 = std::max(cy0_, static_cast<int>(std::ceil(o.y - 0.5f)));
    const int py1 = std::min(cy1_, static_cast<int>(std::ceil(o.y + rh * sy - 0.5f)));
    const int n = px1 - px0;
    if (n <= 0 || py0 >= py1) return;
    const Color32* texels = tex.pixels().data();
    const int tw = tex.width();
    auto texRow = [&](int j) {
        return texels + static_cast<size_t>(ry + std::clamp(j, 0, rh - 1)) * tw + rx;
    };
    prefetchRow(px_ + static_cast<size_t>(py0) * w_ + px0, n);
    if (py0 + 1 < py1) prefetchRow(px_ + static_cast<size_t>(py0 + 1) * w_ + px0, n);
    const bool unscaledX = std::fabs(sx - 1.0f) * rw < tol;
    const float isx = 1.0f / sx, isy = 1.0f / sy;
    Scratch& sc = scratch(n);

    if (!bilinear) {
        int first = std::clamp(static_cast<int>(std::floor((px0 + 0.5f - o.x) * isx)), 0, rw - 1);
        const bool contiguous = unscaledX && first + n <= rw;
        if (!contiguous)
            for (int k = 0; k < n; ++k)
                sc.col[k] = std::clamp(static_cast<int>(std::floor((px0 + k + 0.5f - o.x) * isx)), 0, rw - 1);
        const bool unscaledY = std::fabs(sy - 1.0f) * rh < tol;
        const int firstRow = static_cast<int>(std::floor((py0 + 0.5f - o.y) * isy));
        if (contiguous && unscaledY && firstRow >= 0 && firstRow + (py1 - py0) <= rh &&
            SpriteBlendAvx2::available()) {
            // The common paint stamp: texel rows map one to one onto canvas rows.
            SpriteBlendAvx2::blendRect(px_ + static_cast<size_t>(py0) * w_ + px0, w_,
                                       texRow(firstRow) + first, tw, n, py1 - py0, tint);
            return;
        }
        for (int py = py0; py < py1; ++py) {
            const Color32* row = texRow(static_cast<int>(std::floor((py + 0.5f - o.y) * isy)));
            Color32* dst = px_ + static_cast<size_t>(py) * w_ + px0;
            if (py + 2 < py1) prefetchRow(dst + 2 * w_, n);
            if (contiguous) {
                blendRow(dst, row + first, n, tint);
            } else {
                for (int k = 0; k < n; ++k)
                    sc.buf[k] = row[sc.col[k]];
                blendRow(dst, sc.buf.data(), n, tint);
            }
        }
        return;
    }

    const bool unscaledY = std::fabs(sy - 1.0f) * rh < tol;
    if (unscaledX && unscaledY && rw * rh <= kPrefilterMaxTexels) {
        int i0, j0, qx, qy;
        snappedTap(px0 + 0.5f - o.x, i0, qx);
        snappedTap(py0 + 0.5f - o.y, j0, qy);
        const Prefiltered& p = prefiltered(tex, rx, ry, rw, rh, qx, qy);
        // Output pixel (px0 + k, py0 + r) takes entry (i0 + 1 + k, j0 + 1 + r); keep inside the entries.
        const int c0 = std::clamp(i0 + 1, 0, rw), r0 = std::clamp(j0 + 1, 0, rh);
        const int cols = std::min(n, rw + 1 - c0), rows = std::min(py1 - py0, rh + 1 - r0);
        if (cols <= 0 || rows <= 0) return;
        const Color32* src = &p.px[static_cast<size_t>(r0) * (rw + 1) + c0];
        Color32* dst = px_ + static_cast<size_t>(py0) * w_ + px0;
        if (SpriteBlendAvx2::available()) {
            SpriteBlendAvx2::blendRect(dst, w_, src, rw + 1, cols, rows, tint);
        } else {
            for (int r = 0; r < rows; ++r)
                blendRow(dst + static_cast<size_t>(r) * w_, src + static_cast<size_t>(r) * (rw + 1), cols,
                         tint);
        }
        return;
    }

    // Bilinear, separably: each source row is filtered across once (cached while output rows still
    // use it), then every output row lerps two filtered rows inside the blend.
    int i0 = 0;
    uint32_t wx0 = 0;
    if (unscaledX) {
        bilinearTap(px0 + 0.5f - o.x, i0, wx0);
    } else {
        for (int k = 0; k < n; ++k) {
            int i;
            bilinearTap((px0 + k + 0.5f - o.x) * isx, i, sc.colW[k]);
            sc.col[k] = std::clamp(i, 0, rw - 1);
            sc.colB[k] = std::clamp(i + 1, 0, rw - 1);
            for (int c = 0; c < 4; ++c)
                sc.colW4[static_cast<size_t>(k) * 4 + c] = static_cast<uint16_t>(sc.colW[k]);
        }
    }
    auto filterRow = [&](int j, Color32* out) {
        const Color32* row = texRow(j);
        if (unscaledX)
            lerpRowConstant(out, row, i0, n, rw, wx0);
        else
            lerpRowTable(out, row, sc.col.data(), sc.colB.data(), sc.colW.data(), sc.colW4.data(), n);
    };
    Color32* rowA = sc.rowA.data();
    Color32* rowB = sc.rowB.data();
    int haveA = INT32_MIN, haveB = INT32_MIN; // clamped source rows held in rowA, rowB
    for (int py = py0; py < py1; ++py) {
        int j;
        uint32_t wy;
        bilinearTap((py + 0.5f - o.y) * isy, j, wy);
        const int ja = std::clamp(j, 0, rh - 1), jb = std::clamp(j + 1, 0, rh - 1);
        if (ja != haveA) {
            if (ja == haveB) {
                std::swap(rowA, rowB);
                std::swap(haveA, haveB);
            } else {
                filterRow(ja, rowA);
                haveA = ja;
            }
        }
        if (jb != haveB) {
            filterRow(jb, rowB);
            haveB = jb;
        }
        Color32* dst = px_ + static_cast<size_t>(py) * w_ + px0;
        if (py + 2 < py1) prefetchRow(dst + 2 * w_, n);
        blendRowLerp(dst, rowA, rowB, n, wy, tint);
    }
}

void SpriteRasterizer::drawGeneral(const Texture2D& tex, int rx, int ry, int rw, int rh, Vector2 o,
                                   Vector2 ex, Vector2 ey, Color32 tint, bool bilinear) {
    const Color32* texels = tex.pixels().data();
    const int tw = tex.width();
    auto texel = [&](int i, int j) {
        return texels[static_cast<size_t>(ry + std::clamp(j, 0, rh - 1)) * tw + rx +
                      std::clamp(i, 0, rw - 1)];
    };
    const float det = ex.x * ey.y - ex.y * ey.x;
    // Pixel -> texel: (u, v) = inverse([ex ey]) * (p - o).
    const float iux = ey.y / det, iuy = -ey.x / det, ivx = -ex.y / det, ivy = ex.x / det;

    const Vector2 corners[4] = {o, o + ex * static_cast<float>(rw), o + ey * static_cast<float>(rh),
                                o + ex * static_cast<float>(rw) + ey * static_cast<float>(rh)};
    float minY = corners[0].y, maxY = corners[0].y;
    for (auto& c : corners) {
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const int y0 = std::max(cy0_, static_cast<int>(std::ceil(minY - 0.5f)));
    const int y1 = std::min(cy1_, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (y0 >= y1) return;
    Scratch& sc = scratch(w_);

    for (int py = y0; py < y1; ++py) {
        const float cy = py + 0.5f - o.y;
        // Along the row, u = uA + iux * x and v = vA + ivx * x, with x the pixel centre minus o.x.
        const float uA = iuy * cy, vA = ivy * cy;
        // Span of pixel centres with 0 <= u < rw and 0 <= v < rh.
        float lo = -1e30f, hi = 1e30f;
        auto limit = [&](float a, float k, float maxV) {
            if (std::fabs(k) < 1e-12f) {
                if (a < 0 || a >= maxV) hi = -1e30f;
                return;
            }
            float t0 = (0 - a) / k, t1 = (maxV - a) / k;
            if (k > 0) {
                lo = std::max(lo, t0);
                hi = std::min(hi, t1);
            } else {
                lo = std::max(lo, t1);
                hi = std::min(hi, t0);
            }
        };
        limit(uA, iux, static_cast<float>(rw));
        limit(vA, ivx, static_cast<float>(rh));
        if (!(hi > lo)) continue;
        // Pixel px has centre x = px + 0.5 - o.x; covered for lo <= x < hi.
        const int px0 = std::max(cx0_, static_cast<int>(std::ceil(lo + o.x - 0.5f)));
        const int px1 = std::min(cx1_, static_cast<int>(std::ceil(hi + o.x - 0.5f)));
        const int n = px1 - px0;
        if (n <= 0) continue;
        const float x0 = px0 + 0.5f - o.x;
        float u = uA + iux * x0, v = vA + ivx * x0;
        if (!bilinear) {
            // Covered centres have u, v >= 0 up to rounding, where truncation and floor agree.
            for (int k = 0; k < n; ++k, u += iux, v += ivx)
                sc.buf[k] = texel(static_cast<int>(u), static_cast<int>(v));
        } else {
            for (int k = 0; k < n; ++k, u += iux, v += ivx) {
                // Shifted by one so truncation is a floor: s + 1 >= 0.5 for covered centres.
                const float su = u + 0.5f, sv = v + 0.5f;
                const int iu = static_cast<int>(su), iv = static_cast<int>(sv);
                const uint32_t wx = std::min(255u, static_cast<uint32_t>((su - iu) * 256.0f + 0.5f));
                const uint32_t wy = std::min(255u, static_cast<uint32_t>((sv - iv) * 256.0f + 0.5f));
                sc.buf[k] = bilinearSample(texel(iu - 1, iv - 1), texel(iu, iv - 1), texel(iu - 1, iv),
                                           texel(iu, iv), wx, wy);
            }
        }
        blendRow(px_ + static_cast<size_t>(py) * w_ + px0, sc.buf.data(), n, tint);
    }
}

} // namespace engine
