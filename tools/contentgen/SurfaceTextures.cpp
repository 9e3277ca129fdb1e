/*
 * Paints surface, building, sky and sign pictures from arithmetic and seeded noise, and saves them
 * as PNG files under textures/. The public entry point runs the painters one after another; each
 * builds its own Canvas, fills it with colours computed from pixel positions or flat shapes, and
 * hands it to save. Shapes and tyre marks go on after the shading, since they are layers over it.
 * Road painters first turn pixels into metres, so line positions and widths read as real sizes.
 * Seeds are constants and no picture feeds another, so the painters share nothing but the output
 * object.
 */
#include "tools/contentgen/SurfaceTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;

Color rgb(float r, float g, float b) {
    return {r, g, b, 1};
}
Color grey(float v) {
    return {v, v, v, 1};
}
// Clamps t, and callers lean on that: grass can ask for 0.8 + 0.3 = 1.1 and the sun glow for 1.05,
// and both simply end at b.
Color mix(Color a, Color b, float t) {
    return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}
// Leaves alpha alone and does not clamp, so a k above 1 can lift a channel past 1.
Color scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
// The edges may be given in falling order to get a falling ramp: smoothstep(0.08, 0, x) is 1 at x
// = 0 and 0 from x = 0.08 upwards. Equal edges would divide by zero.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// Uses floor, not truncation, so negative input still lands in the 0 to 1 range: -0.3 gives 0.7.
// The slanted streak in glass needs this, because x - 0.6y is often negative.
float fract(float v) {
    return v - std::floor(v);
}

// Tiled fBm over the whole picture: `cells` noise cells across, `cellsY` down.
float tfbm(const Canvas& c, float x, float y, int cells, int cellsY, int octaves, uint32_t seed) {
    // The cell counts serve both as the scale and as the wrap period, so the noise at the right
    // and bottom edges meets the left and top. A caller that multiplies x or y must use a whole
    // number, or the picture no longer ends on a full period and a seam shows.
    return Noise::fbm2Tiled(x / static_cast<float>(c.width()) * static_cast<float>(cells),
                            y / static_cast<float>(c.height()) * static_cast<float>(cellsY), cells, cellsY,
                            octaves, seed);
}
// Truncates to whole coordinates, so a pixel gets one value with no blending to its neighbours.
// Dividing the input makes coarser grains: x / 2, y / 2 gives blocks of 2 by 2 pixels.
float speck(float x, float y, uint32_t seed) {
    return Noise::hash2(static_cast<int>(x), static_cast<int>(y), seed);
}

// Coverage of a stripe of half-width hw (metres) centred at c, for a sample at m with pixel size px.
float stripe(float m, float c, float hw, float px) {
    // Coverage is exactly 0.5 on the stripe's edge and ramps over one pixel, half inside and half
    // outside, which smooths the edge. px must be in the same unit as m and must not be zero.
    return std::clamp((hw - std::abs(m - c)) / px + 0.5f, 0.0f, 1.0f);
}

// A failed write goes to out.fail with the picture's name and the encoder's message. The painters
// get no result back.
void save(ContentOutput& out, const std::string& name, const Canvas& c, bool alpha = false) {
    std::string err;
    if (!c.savePng(out.path("textures/" + name + ".png"), alpha, &err))
        out.fail("texture " + name + ": " + err);
}

// Uses seed, seed + 1 and seed + 2 for the broad mottling, the fine grain and the bright stones,
// so base seeds need a gap of at least three to keep two surfaces from sharing a layer.
// Subtracting 0.5 centres the first two on zero, which keeps tone as the middle brightness.
Color asphalt(const Canvas& c, float x, float y, float tone, uint32_t seed) {
    const float n = tfbm(c, x, y, 8, 8, 4, seed) - 0.5f;
    const float s = speck(x, y, seed + 1) - 0.5f;
    float v = tone + n * 0.07f + s * 0.05f;
    if (speck(x, y, seed + 2) > 0.985f) v += 0.12f; // light aggregate
    return rgb(v * 0.98f, v, v * 1.03f);
}

// --- roads ---------------------------------------------------------------------------------------

void highway(ContentOutput& out) {
    // One carriageway across (0 at the median edge, 1 at the outer edge: 14.5 m), 12 m along.
    Canvas c(512, 512);
    const float across = 14.5f, along = 12.0f;
    const float pxA = across / 512.0f, pxL = along / 512.0f;
    const Color white = rgb(0.92f, 0.92f, 0.88f), yellow = rgb(0.9f, 0.72f, 0.16f);
    c.shade([&](float x, float y, Color) {
        // d runs from 1.5 to 16 m, not from 0, and the positions below are in that frame. The
        // yellow line at 2.5 m therefore lands 1 m into the picture, near pixel 35 of 512.
        const float d = 1.5f + x / 512.0f * across;
        // Picture rows count downwards, so y is flipped to make m grow up the picture.
        const float m = (512.0f - y) / 512.0f * along;
        // The strip beyond the white edge line at 13 m is slightly lighter than the lanes.
        Color col = asphalt(c, x, y, d > 13.0f ? 0.27f : 0.24f, 11);
        // Wheel tracks polished darker along each lane.
        for (float lane : {4.25f, 7.75f, 11.25f})
            for (float off : {-0.85f, 0.85f}) {
                // A bell curve around each wheel path: 7% darker at its centre and about 2.6%
                // darker 0.35 m to the side. The lane centres sit midway between the lines at 2.5,
                // 6, 9.5 and 13 m.
                const float t = (d - lane - off) / 0.35f;
                col = scale(col, 1.0f - 0.07f * std::exp(-t * t));
            }
        // Keeps paint between 82% and full strength for noise in 0 to 1, so asphalt shows through
        // unevenly. The same factor is used for all the lines at a given pixel.
        const float wear = 0.82f + 0.18f * tfbm(c, x, y, 16, 16, 3, 13);
        auto paint = [&](Color p, float cov) { col = mix(col, p, cov * wear); };
        paint(yellow, stripe(d, 2.5f, 0.075f, pxA));
        paint(white, stripe(d, 13.0f, 0.1f, pxA));
        // Centre 1.5 and half-width 1.5 paint metres 0 to 3 and leave 9 m bare. The dash period
        // must divide the 12 m tile length, or the rhythm breaks where tiles meet.
        const float dash = stripe(fract(m / along) * along, 1.5f, 1.5f, pxL);
        paint(white, stripe(d, 6.0f, 0.075f, pxA) * dash);
        paint(white, stripe(d, 9.5f, 0.075f, pxA) * dash);
        return col;
    });
    save(out, "road_highway", c);
}

void street(ContentOutput& out) {
    // Two-lane street, 9 m across, 12 m along: edge lines and a dashed yellow centre line.
    Canvas c(512, 512);
    const float across = 9.0f, along = 12.0f, pxA = across / 512.0f, pxL = along / 512.0f;
    c.shade([&](float x, float y, Color) {
        const float d = x / 512.0f * across, m = (512.0f - y) / 512.0f * along;
        Color col = asphalt(c, x, y, 0.26f, 21);
        // Lane centres lie halfway between the edge lines at 1 m and 8 m and the centre line at
        // 4.5 m.
        for (float lane : {2.75f, 6.25f})
            for (float off : {-0.8f, 0.8f}) {
                const float t = (d - lane - off) / 0.35f;
                col = scale(col, 1.0f - 0.06f * std::exp(-t * t));
            }
        const float wear = 0.75f + 0.25f * tfbm(c, x, y, 16, 16, 3, 23);
        // The two edge lines can be added because they are far apart and never cover the same
        // pixel.
        col = mix(col, rgb(0.9f, 0.9f, 0.86f),
                  (stripe(d, 1.0f, 0.06f, pxA) + stripe(d, 8.0f, 0.06f, pxA)) * wear);
        // A 6 m period puts two dashes in the tile, each 3 m long with a 3 m gap.
        const float dash = stripe(fract(m / 6.0f) * 6.0f, 1.5f, 1.5f, pxL);
        col = mix(col, rgb(0.88f, 0.7f, 0.18f), stripe(d, 4.5f, 0.06f, pxA) * dash * wear);
        return col;
    });
    save(out, "road_street", c);
}

void townStreet(ContentOutput& out) {
    // Town street, 12 m across (two 3.5 m lanes and a parking strip each side), 12 m along.
    Canvas c(512, 512);
    // One pixel size serves both directions because the tile is square: 12 m over 512 pixels,
    // about 0.023 m.
    const float across = 12.0f, along = 12.0f, px = across / 512.0f;
    c.shade([&](float x, float y, Color) {
        const float d = x / 512.0f * across, m = (512.0f - y) / 512.0f * along;
        Color col = asphalt(c, x, y, 0.25f, 31);
        // Lightens the parking strips, using the same 2.5 m and 9.5 m limits as the white lines
        // and the bay marks below. Change them together.
        if (d < 2.5f || d > 9.5f) col = scale(col, 1.06f);
        const float wear = 0.75f + 0.25f * tfbm(c, x, y, 16, 16, 3, 33);
        const Color white = rgb(0.9f, 0.9f, 0.86f);
        col = mix(col, white, (stripe(d, 2.5f, 0.06f, px) + stripe(d, 9.5f, 0.06f, px)) * wear);
        // Parking bays marked every 6 m.
        const float bay = stripe(fract(m / 6.0f) * 6.0f, 0.05f, 0.05f, px) +
                          stripe(fract(m / 6.0f) * 6.0f, 5.95f, 0.05f, px);
        // The 1 or 0 factor confines the bay marks to the parking strips; without it they would
        // run across the driving lanes.
        col = mix(col, white, bay * (d < 2.5f || d > 9.5f ? 1.0f : 0.0f) * wear * 0.8f);
        // A double centre line: each stripe is 0.12 m wide, spanning 5.84 to 5.96 m and 6.04 to
        // 6.16 m, with an 0.08 m gap between them.
        col = mix(col, rgb(0.88f, 0.7f, 0.18f),
                  (stripe(d, 5.9f, 0.06f, px) + stripe(d, 6.1f, 0.06f, px)) * wear);
        return col;
    });
    save(out, "road_town", c);
}

void junction(ContentOutput& out) {
    // A 12 m square crossing with zebra stripes along its four sides.
    Canvas c(512, 512);
    const float size = 12.0f, px = size / 512.0f;
    c.shade([&](float x, float y, Color) {
        const float a = x / 512.0f * size, b = y / 512.0f * size;
        Color col = asphalt(c, x, y, 0.25f, 41);
        const float wear = 0.75f + 0.25f * tfbm(c, x, y, 16, 16, 3, 43);
        float zebra = 0;
        // Handles one edge of the square: across is the distance in from that edge and along is
        // the position beside it. Swapping or mirroring the coordinates in the four calls reuses
        // it for all the edges.
        auto side = [&](float across, float along) {
            // Stripes 0.5 m wide every 1 m, 2.2 m long, starting 0.4 m in from the edge.
            if (across < 0.4f || across > 2.6f || along < 1.0f || along > size - 1.0f) return 0.0f;
            const float f = fract(along);
            // A stripe covers 0.25 to 0.75 of each metre. The two clamps soften its short ends
            // over one pixel, inside the 0.4 to 2.6 m limits tested above.
            return stripe(f, 0.5f, 0.25f, px) * std::clamp((across - 0.4f) / px, 0.0f, 1.0f) *
                   std::clamp((2.6f - across) / px, 0.0f, 1.0f);
        };
        // Bands from neighbouring edges overlap near the corners, for example where a and b are
        // both between 1 and 2.6 m. Taking the largest keeps coverage within 0 to 1, where a sum
        // could double it.
        zebra = std::max({side(a, b), side(size - a, b), side(b, a), side(size - b, a)});
        return mix(col, rgb(0.9f, 0.9f, 0.86f), zebra * wear);
    });
    save(out, "road_junction", c);
}

void plainAsphalt(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) { return asphalt(c, x, y, 0.26f, 51); });
    save(out, "asphalt", c);
}

void lot(ContentOutput& out) {
    // 10 m tile of the stunt lot: worn bay lines and tyre marks.
    Canvas c(512, 512);
    const float size = 10.0f, px = size / 512.0f;
    c.shade([&](float x, float y, Color) {
        const float a = x / 512.0f * size, b = y / 512.0f * size;
        Color col = asphalt(c, x, y, 0.27f, 61);
        const float wear = 0.5f + 0.5f * tfbm(c, x, y, 8, 8, 3, 63);
        // The lines hug the left and top edges, so repeated tiles form a 10 m grid with a single
        // line at each joint.
        col = mix(col, rgb(0.88f, 0.88f, 0.84f),
                  (stripe(a, 0.05f, 0.06f, px) + stripe(b, 0.05f, 0.06f, px)) * wear);
        return col;
    });
    // Marks are drawn after the shading so they darken the finished surface and bay lines. The
    // constant seed fixes the sequence, so adding or reordering a range call moves every mark that
    // follows.
    Rng rng(65);
    for (int i = 0; i < 7; ++i) {
        const float cx = rng.range(60, 450), cy = rng.range(60, 450), r = rng.range(80, 220);
        const float a0 = rng.range(0, 360), a1 = a0 + rng.range(40, 140);
        // Two arcs around the same centre, 18 pixels or about 0.35 m apart, make a pair of tyre
        // tracks. Their alpha of 0.35 lets the asphalt show through.
        for (float off : {-9.0f, 9.0f})
            c.ring(cx, cy, r + off, 5, {0.05f, 0.05f, 0.05f, 0.35f}, a0, a1);
    }
    save(out, "road_lot", c);
}

// --- ground ----------------------------------------------------------------------------------------

void ground(ContentOutput& out) {
    // Neutral detail for vertex-coloured terrain: bright enough that the vertex colour carries the hue.
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        // With noise in 0 to 1 this stays between 0.72 and 1.0, leaving the result bright enough
        // to be multiplied by another colour.
        float v = 0.86f + (tfbm(c, x, y, 8, 8, 4, 71) - 0.5f) * 0.18f + (speck(x, y, 72) - 0.5f) * 0.1f;
        return rgb(v, v * 1.02f, v * 0.96f);
    });
    save(out, "ground", c);
}

void grass(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        const float n = tfbm(c, x, y, 8, 8, 4, 81), s = speck(x, y, 82);
        // Broad patches carry most of the blend and per-pixel specks the rest. The weights add up
        // to 1.1, so the brightest spots saturate at the second colour.
        return mix(rgb(0.26f, 0.45f, 0.16f), rgb(0.42f, 0.6f, 0.22f), n * 0.8f + s * 0.3f);
    });
    save(out, "grass", c);
}

void sand(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        const float n = tfbm(c, x, y, 6, 6, 4, 91), s = speck(x, y, 92);
        return mix(rgb(0.74f, 0.66f, 0.48f), rgb(0.86f, 0.8f, 0.62f), n * 0.7f + s * 0.3f);
    });
    save(out, "sand", c);
}

void gravel(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        // Halving the coordinates makes each stone 2 by 2 pixels, and the smooth noise varies the
        // tone over larger areas.
        const float s = speck(x / 2, y / 2, 101), n = tfbm(c, x, y, 8, 8, 3, 102);
        return mix(rgb(0.38f, 0.35f, 0.3f), rgb(0.62f, 0.6f, 0.55f), s * 0.7f + n * 0.4f);
    });
    save(out, "gravel", c);
}

void concrete(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        float v = 0.74f + (tfbm(c, x, y, 6, 6, 5, 111) - 0.5f) * 0.12f + (speck(x, y, 112) - 0.5f) * 0.05f;
        // Rows 0 and 1 of each 128 are darkened. Since 128 divides the picture height, seams stay
        // evenly spaced across repeated tiles.
        if (std::fmod(y, 128.0f) < 2.0f) v *= 0.82f; // casting seam
        return rgb(v, v, v * 0.97f);
    });
    save(out, "concrete", c);
}

void sidewalk(ContentOutput& out) {
    // 4 m tile of 1 m paving slabs.
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        // 64 pixels are one metre, so the indices run from 0 to 3 and hashing them gives each slab
        // a tone of its own.
        const int sx = static_cast<int>(x / 64), sy = static_cast<int>(y / 64);
        float v =
            0.7f + (Noise::hash2(sx, sy, 121) - 0.5f) * 0.08f + (tfbm(c, x, y, 8, 8, 3, 122) - 0.5f) * 0.08f;
        const float jx = std::fmod(x, 64.0f), jy = std::fmod(y, 64.0f);
        // Darkens only the left and top side of a slab; its neighbours supply the other two
        // joints, about 2 cm wide.
        if (jx < 1.5f || jy < 1.5f) v *= 0.7f;
        return rgb(v, v * 0.98f, v * 0.94f);
    });
    save(out, "sidewalk", c);
}

void water(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        // Two ripple layers stretched across each other: the first has cells 64 pixels wide and 16
        // high, the second 16 wide and 64 high. The doubled coordinate passes through its period
        // exactly twice, so the picture still tiles.
        const float a = tfbm(c, x, y * 2, 4, 8, 4, 131), b = tfbm(c, x * 2, y, 8, 4, 3, 132);
        // Highlights appear where the average of both layers exceeds 0.6, so usually where ripples
        // of both directions meet.
        const float crest = smoothstep(0.6f, 0.78f, (a + b) * 0.5f);
        Color col = mix(rgb(0.1f, 0.28f, 0.36f), rgb(0.2f, 0.45f, 0.52f), a);
        return mix(col, rgb(0.6f, 0.75f, 0.8f), crest * 0.3f);
    });
    save(out, "water", c);
}

void leaves(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        // Dividing by 3 gives clumps of about 3 by 3 pixels over the smoother noise.
        const float n = tfbm(c, x, y, 16, 16, 3, 141), s = speck(x / 3, y / 3, 142);
        const float v = 0.7f + n * 0.2f + s * 0.15f;
        return rgb(v * 0.95f, v, v * 0.9f);
    });
    save(out, "leaves", c);
}

void props(ContentOutput& out) {
    Canvas c(128, 128);
    c.shade([&](float x, float y, Color) {
        const float v = 0.88f + (tfbm(c, x, y, 8, 8, 3, 151) - 0.5f) * 0.12f;
        return grey(v);
    });
    save(out, "props", c);
}

void metal(ContentOutput& out) {
    Canvas c(128, 128);
    c.shade([&](float x, float y, Color) {
        // Cells are 64 pixels wide but only 2 high, which draws the noise out into horizontal
        // brushed streaks. The last two sizes repeat the scale factors so that the pattern wraps.
        const float streak = Noise::value2Tiled(x / 128.0f * 2, y / 128.0f * 64, 2, 64, 161);
        const float v = 0.72f + (streak - 0.5f) * 0.12f + (speck(x, y, 162) - 0.5f) * 0.03f;
        return rgb(v, v * 1.01f, v * 1.03f);
    });
    save(out, "metal", c);
}

void roof(ContentOutput& out) {
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        const float n = tfbm(c, x, y, 6, 6, 4, 171), s = speck(x, y, 172);
        float v = 0.42f + n * 0.15f + (s - 0.5f) * 0.1f;
        if (std::fmod(x, 128.0f) < 2.0f) v *= 0.8f;
        return rgb(v, v * 0.98f, v * 0.95f);
    });
    save(out, "roof", c);
}

void ramp(ContentOutput& out) {
    // 4 m tile: steel tread plate with a yellow and black band across.
    Canvas c(256, 256);
    c.shade([&](float x, float y, Color) {
        // Shifts every other 32-pixel band sideways by 8, half the 16-pixel spacing, so the raised
        // bars are staggered.
        const float gx = std::fmod(x + (std::fmod(y, 32.0f) < 16 ? 0.0f : 8.0f), 16.0f);
        // A bar spans gx from 4 to 12 and about 3 pixels of height, centred in its 16-pixel
        // square.
        const float bump = std::abs(gx - 8) < 4 && std::abs(std::fmod(y, 16.0f) - 8) < 1.5f ? 1.0f : 0.0f;
        float v = 0.52f + bump * 0.12f + (tfbm(c, x, y, 8, 8, 3, 181) - 0.5f) * 0.08f;
        Color col = rgb(v, v, v * 1.02f);
        // The hazard band replaces the plate colour in the top 40 rows, about 0.6 m. Adding x and
        // y makes its stripes diagonal, with 24 pixels of yellow and then 24 of near black.
        if (y < 40) col = fract((x + y) / 48.0f) < 0.5f ? rgb(0.95f, 0.75f, 0.1f) : grey(0.08f);
        return col;
    });
    save(out, "ramp", c);
}

// --- buildings ---------------------------------------------------------------------------------------

// A facade tile is 12 m across and 24 m up: four 3 m window bays, eight 3 m floors, ground floor at
// the bottom of the picture.
template <class CellFn> void facade(ContentOutput& out, const std::string& name, Color wall, CellFn cell) {
    // Paints the mottled wall first, then calls cell once per window bay so that its shapes land
    // on top. Each cell is 64 by 64 pixels, and cell receives its top left corner.
    Canvas c(256, 512);
    c.shade([&](float x, float y, Color) {
        const float v = 0.94f + (tfbm(c, x, y, 4, 8, 4, 191) - 0.5f) * 0.1f;
        return scale(wall, v);
    });
    for (int floor = 0; floor < 8; ++floor)
        for (int bay = 0; bay < 4; ++bay) {
            // Floors count upwards while rows count downwards: floor 0 starts at y = 448 and floor
            // 7 at y = 0.
            const float x0 = static_cast<float>(bay) * 64, y0 = 512.0f - static_cast<float>(floor + 1) * 64;
            cell(c, x0, y0, floor, bay);
        }
    save(out, name, c);
}

// Here y0 is the top of the pane, not of the cell. The tint runs from pale at the top to dark,
// reaching 78% of the way at the foot of a 50-pixel pane.
Color glass(float x, float y, float y0, uint32_t seed) {
    const float t = (y - y0) / 64.0f;
    Color g = mix(rgb(0.55f, 0.68f, 0.8f), rgb(0.16f, 0.22f, 0.3f), t);
    // Hashes the 64-pixel cell rather than the pixel, so a whole window gets one brightness,
    // between 0.85 and 1.15 times the base.
    g = scale(g, 0.85f + 0.3f * Noise::hash2(static_cast<int>(x / 64), static_cast<int>(y / 64), seed));
    // A streak of reflected sky across the pane.
    const float streak = std::abs(fract((x - y * 0.6f) / 90.0f) - 0.5f);
    return mix(g, rgb(0.85f, 0.9f, 0.95f), smoothstep(0.08f, 0.0f, streak) * 0.35f);
}

void facades(ContentOutput& out) {
    // 1: glass office tower.
    facade(out, "facade1", rgb(0.42f, 0.47f, 0.52f), [](Canvas& c, float x0, float y0, int floor, int) {
        c.rect(x0 + 2, y0 + 12, x0 + 62, y0 + 62,
               [=](float x, float y) { return glass(x, y, y0 + 12, 201 + static_cast<uint32_t>(floor)); });
        // The mullion is drawn after the glass, which would otherwise cover it.
        c.rect(x0 + 31, y0 + 12, x0 + 33, y0 + 62, grey(0.35f));
    });
    // 2: brick, white-framed sash windows.
    {
        // Bypasses the facade helper because that fills the wall with one mottled colour, while
        // brick needs its own pattern per pixel. The cell loop is repeated with the same layout.
        Canvas b(256, 512);
        b.shade([&](float x, float y, Color) {
            const float row = std::floor(y / 6);
            // Moves every second 6-pixel course by half a 12-pixel brick. The mortar test and the
            // brick hash both use the same offset, so each brick keeps a single tone between its
            // joints.
            const float off = std::fmod(row, 2.0f) * 6;
            const bool mortar = std::fmod(y, 6.0f) < 1.2f || std::fmod(x + off, 12.0f) < 1.2f;
            const float n = Noise::hash2(static_cast<int>((x + off) / 12), static_cast<int>(row), 211);
            Color brick = mix(rgb(0.55f, 0.24f, 0.17f), rgb(0.7f, 0.36f, 0.25f), n);
            return mortar ? rgb(0.72f, 0.7f, 0.64f) : brick;
        });
        for (int floor = 0; floor < 8; ++floor)
            for (int bay = 0; bay < 4; ++bay) {
                const float x0 = static_cast<float>(bay) * 64,
                            y0 = 512.0f - static_cast<float>(floor + 1) * 64;
                // One door per tile, on the ground floor in the second bay. Its opening runs down
                // to the bottom of the cell instead of stopping at a sill.
                const bool door = floor == 0 && bay == 1;
                const float top = y0 + 14, bottom = door ? y0 + 64 : y0 + 52;
                // The frame is a larger white rectangle with the opening painted over it, leaving
                // a 3-pixel border. Reversing the two calls would hide the glass.
                b.rect(x0 + 16, top - 3, x0 + 48, bottom + 3, rgb(0.92f, 0.92f, 0.88f));
                b.rect(x0 + 19, top, x0 + 45, bottom, [=](float x, float y) {
                    return door ? rgb(0.25f, 0.18f, 0.12f) : glass(x, y, top, 212);
                });
                if (!door) {
                    b.rect(x0 + 19, (top + bottom) * 0.5f - 1, x0 + 45, (top + bottom) * 0.5f + 1,
                           rgb(0.92f, 0.92f, 0.88f));
                    b.rect(x0 + 13, bottom + 3, x0 + 51, bottom + 6, grey(0.75f));
                }
            }
        save(out, "facade2", b);
    }
    // 3: concrete apartment block with balconies.
    facade(out, "facade3", rgb(0.82f, 0.77f, 0.66f), [](Canvas& c, float x0, float y0, int floor, int bay) {
        c.rect(x0, y0 + 62, x0 + 64, y0 + 64, scale(rgb(0.82f, 0.77f, 0.66f), 0.8f));
        c.rect(x0 + 10, y0 + 12, x0 + 54, y0 + 44,
               [=](float x, float y) { return glass(x, y, y0 + 12, 221); });
        c.rect(x0 + 31, y0 + 12, x0 + 33, y0 + 44, grey(0.9f));
        // Balconies go on even bays above the ground floor. They start at y0 + 40 while the window
        // ends at y0 + 44, so they must come later to stand in front of it.
        if (floor > 0 && bay % 2 == 0) {
            c.rect(x0 + 4, y0 + 40, x0 + 60, y0 + 58, grey(0.62f));
            // Nine bars, from x0 + 8 to x0 + 56, each 2 pixels wide and inside the balcony's right
            // edge at x0 + 60.
            for (float px = x0 + 8; px < x0 + 58; px += 6)
                c.rect(px, y0 + 40, px + 2, y0 + 56, grey(0.5f));
        }
    });
    // 4: stucco houses and shops: shopfronts with awnings on the ground floor, shutters above.
    facade(out, "facade4", rgb(0.93f, 0.88f, 0.76f), [](Canvas& c, float x0, float y0, int floor, int bay) {
        if (floor == 0) {
            // Indexed by bay, so there must be as many colours as bays in the facade loop.
            const Color awnings[4] = {rgb(0.75f, 0.15f, 0.12f), rgb(0.15f, 0.45f, 0.3f),
                                      rgb(0.2f, 0.3f, 0.65f), rgb(0.85f, 0.55f, 0.1f)};
            c.rect(x0 + 4, y0 + 24, x0 + 60, y0 + 64,
                   [=](float x, float y) { return glass(x, y, y0 + 24, 231); });
            c.rect(x0 + 2, y0 + 12, x0 + 62, y0 + 24, [=](float x, float) {
                // Measuring from x0 starts the 5-pixel stripes at the same phase on every shop.
                return fract((x - x0) / 10.0f) < 0.5f ? awnings[bay] : rgb(0.95f, 0.95f, 0.92f);
            });
            // Keeps the upper-floor window and shutters from being painted over the shopfront.
            return;
        }
        c.rect(x0 + 20, y0 + 14, x0 + 44, y0 + 50,
               [=](float x, float y) { return glass(x, y, y0 + 14, 232); });
        c.rect(x0 + 12, y0 + 14, x0 + 20, y0 + 50, rgb(0.25f, 0.45f, 0.32f));
        c.rect(x0 + 44, y0 + 14, x0 + 52, y0 + 50, rgb(0.25f, 0.45f, 0.32f));
        c.rect(x0 + 18, y0 + 50, x0 + 46, y0 + 53, grey(0.8f));
    });
}

// --- sky, signs, billboards ---------------------------------------------------------------------------

void sky(ContentOutput& out) {
    // Wraps around the dome: u is the compass direction, v runs from straight down (bottom row) to
    // straight up (top row), the horizon in the middle.
    Canvas c(512, 256);
    c.shade([&](float x, float y, Color) {
        const float v = 1.0f - y / 256.0f;
        const float elev = (v - 0.5f) * 2.0f; // -1 down .. 1 up
        const Color horizon = rgb(0.8f, 0.87f, 0.93f), zenith = rgb(0.25f, 0.47f, 0.82f),
                    below = rgb(0.66f, 0.74f, 0.78f);
        // The power of 0.55 makes the blue come in quickly above the horizon: at elev 0.1 the
        // blend is already 28% and at 0.5 it is 68%. Both branches start from the horizon colour,
        // so they meet without a step.
        Color col = elev < 0 ? mix(horizon, below, smoothstep(0.0f, 0.15f, -elev))
                             : mix(horizon, zenith, std::pow(std::clamp(elev, 0.0f, 1.0f), 0.55f));
        if (elev > 0.02f) {
            // Clouds: flattened towards the horizon, thinning overhead.
            const float n = Noise::fbm2Tiled(x / 512.0f * 8, y / 256.0f * 10 / std::max(elev, 0.1f) * 0.3f, 8,
                                             1000, 5, 241);
            // The middle factor rises from zero at elev 0.02, exactly where the if begins, so
            // clouds fade in instead of starting at a hard line. The last factor leaves 40% cover
            // at the zenith.
            const float cover =
                smoothstep(0.52f, 0.7f, n) * smoothstep(0.02f, 0.12f, elev) * (1.0f - 0.6f * elev);
            col = mix(col, mix(rgb(0.98f, 0.98f, 1.0f), rgb(0.78f, 0.8f, 0.86f), n - 0.5f), cover);
        }
        // Sun glow low in the south-west.
        const float du =
            std::min(std::abs(x / 512.0f - 0.62f), 1.0f - std::abs(x / 512.0f - 0.62f)) * 2 * kPi;
        const float dv = (elev - 0.35f) * kPi * 0.5f;
        // Approximates the angle to the sun in radians. Compass distance shrinks with height
        // because directions converge overhead, and the 0.2 floor limits that shrinking.
        const float ang = std::sqrt(du * du * std::max(0.2f, 1 - elev * elev) + dv * dv);
        // A tight core plus a wide, faint halo. At 0.1 radians the blend is about 0.59; at 0.5 the
        // core is gone and the halo adds 0.02.
        col = mix(col, rgb(1.0f, 0.97f, 0.85f),
                  std::exp(-ang * ang * 60.0f) * 0.9f + std::exp(-ang * 4.0f) * 0.15f);
        return col;
    });
    save(out, "sky", c);
}

void gantrySign(ContentOutput& out) {
    Canvas c(256, 128, rgb(0.08f, 0.4f, 0.2f));
    const Color w = rgb(0.95f, 0.95f, 0.95f);
    c.rect(5, 5, 251, 123, w, 8);
    // Painting green again 4 pixels further in leaves only a white border from the previous
    // rectangle.
    c.rect(9, 9, 247, 119, rgb(0.08f, 0.4f, 0.2f), 5);
    c.polygon({{40, 24}, {62, 50}, {48, 50}, {48, 104}, {32, 104}, {32, 50}, {18, 50}}, w);
    for (int i = 0; i < 3; ++i) {
        const float y = 30.0f + 26.0f * static_cast<float>(i);
        // Bars stand in for lines of text: 140, 110 and 140 pixels wide, all starting at x = 82.
        c.rect(82, y, 82 + 140 - 30 * static_cast<float>(i % 2), y + 12, w, 3);
    }
    save(out, "sign_gantry", c);
}

void billboards(ContentOutput& out) {
    {
        // A car advert: a sunset, a road, a red coupe and a slogan band.
        Canvas c(512, 256);
        // The blend reaches its end colour at row 180, but the road drawn below covers everything
        // from row 170. Shapes follow from back to front.
        c.shade([](float, float y, Color) {
            return mix(rgb(0.98f, 0.6f, 0.25f), rgb(0.45f, 0.2f, 0.45f), y / 180.0f);
        });
        c.circle(380, 120, 46, rgb(1.0f, 0.85f, 0.45f));
        c.rect(0, 170, 512, 256, rgb(0.18f, 0.16f, 0.2f));
        c.polygon({{70, 200}, {110, 160}, {200, 150}, {250, 165}, {320, 170}, {330, 205}, {70, 210}},
                  rgb(0.85f, 0.1f, 0.12f));
        c.polygon({{130, 162}, {160, 142}, {215, 140}, {245, 162}}, rgb(0.25f, 0.3f, 0.4f));
        for (float wx : {125.0f, 285.0f}) {
            c.circle(wx, 208, 22, grey(0.08f));
            c.circle(wx, 208, 10, grey(0.7f));
        }
        c.rect(20, 18, 300, 60, rgb(1, 1, 1), 6);
        c.rect(30, 28, 200, 50, rgb(0.85f, 0.1f, 0.12f), 4);
        save(out, "billboard1", c);
    }
    {
        // A soft-drink advert: a can and bubbles on blue.
        Canvas c(512, 256);
        c.shade([](float x, float y, Color) {
            return mix(rgb(0.1f, 0.45f, 0.85f), rgb(0.05f, 0.2f, 0.5f), (y + x * 0.2f) / 300.0f);
        });
        // A constant seed gives the same bubbles on each run. They are drawn before the can and
        // bands, which therefore cover any bubble behind them.
        Rng rng(251);
        for (int i = 0; i < 40; ++i) {
            const float r = rng.range(3, 14);
            c.ring(rng.range(0, 512), rng.range(0, 256), r, 2, {1, 1, 1, 0.6f});
        }
        c.rect(330, 40, 420, 230, rgb(0.9f, 0.12f, 0.15f), 14);
        c.rect(330, 110, 420, 150, rgb(0.97f, 0.97f, 0.97f));
        c.rect(338, 32, 412, 44, grey(0.75f), 4);
        c.rect(30, 60, 290, 110, rgb(1, 1, 1), 10);
        c.rect(30, 130, 230, 160, rgb(1.0f, 0.85f, 0.2f), 8);
        save(out, "billboard2", c);
    }
}

// --- showroom ------------------------------------------------------------------------------------

void showroom(ContentOutput& out) {
    {
        // 4 m tile of 2 m polished floor tiles.
        Canvas c(512, 512);
        c.shade([&](float x, float y, Color) {
            const int tx = static_cast<int>(x / 256), ty = static_cast<int>(y / 256);
            float v = 0.82f + (Noise::hash2(tx, ty, 261) - 0.5f) * 0.05f;
            // Noise crosses 0.5 along winding contours, so a small distance from 0.5 marks thin,
            // branching lines that read as marble veins.
            const float vein = std::abs(tfbm(c, x, y, 4, 4, 5, 262) - 0.5f);
            v -= smoothstep(0.03f, 0.0f, vein) * 0.08f;
            // Assigned last and outright, so neither veins nor tile tone show in the joints.
            if (std::fmod(x, 256.0f) < 2 || std::fmod(y, 256.0f) < 2) v = 0.55f;
            return rgb(v, v, v * 1.02f);
        });
        save(out, "showroom_floor", c);
    }
    {
        // Wall panels 2 m wide; a dark skirting band and a blue brand stripe at 3 m.
        Canvas c(256, 256);
        c.shade([&](float x, float y, Color) {
            // Height above the floor in metres: the picture is 8 m tall and rows count downwards.
            const float h = (256.0f - y) / 256.0f * 8.0f;
            Color col = grey(0.9f + (tfbm(c, x, y, 4, 4, 3, 271) - 0.5f) * 0.04f);
            if (std::fmod(x, 64.0f) < 1.5f) col = grey(0.7f);
            // Later tests win: the skirting and the blue stripe run unbroken over the vertical
            // panel joints.
            if (h < 0.3f) col = grey(0.25f);
            if (h > 3.0f && h < 3.4f) col = rgb(0.1f, 0.35f, 0.75f);
            return col;
        });
        save(out, "showroom_wall", c);
    }
    {
        // 8 m ceiling tile with one light panel.
        Canvas c(256, 256, grey(0.86f));
        c.shade([&](float x, float y, Color) {
            float v = 0.84f;
            if (std::fmod(x, 64.0f) < 1 || std::fmod(y, 64.0f) < 1) v = 0.7f;
            return grey(v);
        });
        // Drawn over the finished grid so that it hides the joints through the middle. The
        // 72-pixel margin on each side centres a panel of 3.5 m.
        c.rect(72, 72, 184, 184, rgb(1, 0.99f, 0.95f), 4);
        save(out, "showroom_ceiling", c);
    }
    {
        // Paint bay floor: dark epoxy, 4 m tile, a yellow safety line.
        Canvas c(256, 256);
        c.shade([&](float x, float y, Color) {
            float v = 0.28f + (tfbm(c, x, y, 8, 8, 4, 281) - 0.5f) * 0.06f;
            Color col = rgb(v * 0.9f, v, v * 1.1f);
            // One line along the left edge, 10 pixels or about 0.16 m wide, so it recurs every 4 m
            // when tiled.
            if (std::fmod(x, 256.0f) < 10) col = rgb(0.9f, 0.7f, 0.1f);
            return col;
        });
        save(out, "paintbay_floor", c);
    }
}

} // namespace

// The order of calls does not affect the pictures, since each painter has its own canvas and
// constant seeds. A new painter must be called here and needs an unused file name, because the
// name alone decides the output path.
void SurfaceTextures::writeAll(ContentOutput& out) {
    highway(out);
    street(out);
    townStreet(out);
    junction(out);
    plainAsphalt(out);
    lot(out);
    ground(out);
    grass(out);
    sand(out);
    gravel(out);
    concrete(out);
    sidewalk(out);
    water(out);
    leaves(out);
    props(out);
    metal(out);
    roof(out);
    ramp(out);
    facades(out);
    sky(out);
    gantrySign(out);
    billboards(out);
    showroom(out);
}

} // namespace contentgen
