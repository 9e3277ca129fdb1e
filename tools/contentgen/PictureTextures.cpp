/*
 * Paints pictures as layers of simple shapes on a Canvas and saves each one as a PNG under
 * textures/. Shapes drawn later cover earlier ones, so the painters work from back to front: sky
 * and hills, then skyline or road, then lamps, cars and smoke. Coordinates are pixels with y
 * growing downwards. The scene helpers take positions and sizes as arguments, so one car or lamp
 * serves several pictures. Canvases are local to their picture, and random details come from Rng
 * objects with fixed seeds, so pictures can be added or reordered without disturbing the others.
 */
#include "tools/contentgen/PictureTextures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;

Color rgb(float r, float g, float b, float a = 1) {
    return {r, g, b, a};
}
// The clamp lets callers pass a gradient position that runs past its ends; such pixels take the
// nearer end colour.
Color mix(Color a, Color b, float t) {
    return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}
// Alpha is kept, so a darker shade is no more transparent. Channels are not limited: 0.95 scaled
// by 1.2 gives 1.14.
Color scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A failed save is reported through out.fail together with the texture name, since the message
// from savePng need not say which picture it was.
void save(ContentOutput& out, const std::string& name, const Canvas& c) {
    std::string err;
    if (!c.savePng(out.path("textures/" + name + ".png"), false, &err))
        out.fail("texture " + name + ": " + err);
}

// The palettes below fill these fields by position, so changing the order here means changing all
// of them.
struct Palette {
    Color skyTop, skyHorizon, farHills, nearHills, ground, sun;
    bool night;
};

// Sky, sun or moon, two rows of hills and the ground below the horizon.
void landscape(Canvas& c, const Palette& p, float horizon, float sunX, float sunY, uint32_t seed) {
    // The order of the layers matters: the hills go on last and hide the stars and the part of the
    // sun that reach below their crests. The horizon must lie strictly between 0 and the canvas
    // height, as both gradients divide by the distance to it.
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.shade([&](float, float y, Color) {
        // The power keeps the top colour further down and gathers the change near the horizon:
        // halfway down the sky the mix is 0.5^1.6, about 0.33, instead of 0.5.
        if (y < horizon) return mix(p.skyTop, p.skyHorizon, std::pow(y / horizon, 1.6f));
        return mix(scale(p.ground, 0.8f), p.ground, (y - horizon) / (h - horizon));
    });
    if (p.night) {
        // Stars keep to the upper 80% of the sky. They use the picture's own seed, so a new seed
        // moves them along with the hills.
        Rng rng(seed);
        for (int i = 0; i < 140; ++i) {
            const float x = rng.range(0, w), y = rng.range(0, horizon * 0.8f), r = rng.range(0.6f, 1.6f);
            c.circle(x, y, r, rgb(1, 1, 1, rng.range(0.4f, 1.0f)));
        }
    }
    // The glow is four faint discs with radii from 3.4 down to 1.6 times the sun's. They overlap,
    // so the light builds up in steps towards the centre before the solid disc covers it.
    const float sr = h * 0.07f;
    for (int i = 4; i >= 1; --i)
        c.circle(sunX, sunY, sr * (1.0f + 0.6f * static_cast<float>(i)),
                 Color{p.sun.r, p.sun.g, p.sun.b, 0.08f});
    c.circle(sunX, sunY, sr, p.sun);
    for (int layer = 0; layer < 2; ++layer) {
        // The far row is taller and has broader hills (3 noise cells across the picture), the near
        // row is lower and busier (5 cells). Starting 2 pixels below the horizon leaves no strip
        // of sky under the hills.
        const float base = horizon + 2, amp = h * (layer ? 0.07f : 0.12f);
        std::vector<Vector2> hill{{0, base}};
        for (int i = 0; i <= 64; ++i) {
            const float x = w * static_cast<float>(i) / 64.0f;
            // Noise lies in 0..1, so crests rise between 0.3 and 1.3 times amp. With a height of
            // 288 the far row stands about 10 to 45 pixels above its base. The row number shifts
            // both the sample position and the seed, so the two outlines differ.
            const float n = Noise::fbm2(x / w * (layer ? 5.0f : 3.0f), static_cast<float>(layer) * 7.0f, 4,
                                        seed + static_cast<uint32_t>(layer));
            hill.push_back({x, base - amp * (0.3f + n)});
        }
        hill.push_back({w, base});
        c.polygon(hill, layer ? p.nearHills : p.farHills);
    }
}

// A straight road running to a vanishing point on the horizon, with edge lines and a dashed centre.
void road(Canvas& c, float horizon, float vx, float halfBottom, Color asphalt, Color line) {
    const float h = static_cast<float>(c.height());
    // Offset and height both grow linearly with t, which makes lines of constant side straight and
    // lets them meet at (vx, horizon). At t 0 the side value has no effect, so the shapes starting
    // there taper to a point.
    auto at = [&](float t, float side) {
        // t: 0 at the horizon, 1 at the bottom edge; side -1..1 across the road.
        const float y = horizon + (h - horizon) * t;
        return Vector2{vx + side * halfBottom * t, y};
    };
    c.polygon({at(0.0f, -0.02f), at(0.0f, 0.02f), at(1.0f, 1.0f), at(1.0f, -1.0f)}, asphalt);
    // The edge lines lie just inside the asphalt and widen with it: at the bottom they span 0.05
    // of halfBottom, which is 15 pixels for 300.
    for (float side : {-0.92f, 0.92f})
        c.polygon({at(0.0f, side * 0.02f), at(0.0f, side * 0.021f), at(1.0f, side + 0.025f),
                   at(1.0f, side - 0.025f)},
                  line);
    // Dashes equally spaced in depth: screen position goes as 1 / distance.
    for (int k = 1; k < 30; k += 2) {
        // Each dash covers one unit of depth and the step of 2 leaves the next unit bare. For k 1,
        // t0 is 1 / 1.35 = 0.74 and t1 is 1 / 1.7 = 0.59; for k 29 the dash has shrunk to 0.090
        // down to 0.087.
        const float z0 = static_cast<float>(k), z1 = z0 + 1.0f;
        const float t0 = 1.0f / (z0 * 0.35f + 1.0f), t1 = 1.0f / (z1 * 0.35f + 1.0f);
        c.polygon({at(t1, -0.012f), at(t1, 0.012f), at(t0, 0.012f), at(t0, -0.012f)}, line);
    }
}

// A coupe seen from the side, front to the right (or left when facingLeft), standing on groundY.
void carSide(Canvas& c, float x, float groundY, float length, Color body, bool facingLeft, bool lights) {
    // Maps car coordinates to pixels: u runs from tail (0) to nose (1), v is height above the
    // ground, both in car lengths. Mirroring happens only here, so every part placed through P,
    // lamps included, turns round with the car.
    auto P = [&](float u, float v) {
        const float px = facingLeft ? x + (1.0f - u) * length : x + u * length;
        return Vector2{px, groundY - v * length};
    };
    c.polygon(
        {P(0.0f, 0.1f), P(0.01f, 0.2f), P(0.12f, 0.24f), P(0.3f, 0.26f), P(0.42f, 0.37f), P(0.66f, 0.37f),
         P(0.8f, 0.27f), P(0.97f, 0.23f), P(1.0f, 0.15f), P(0.98f, 0.07f), P(0.02f, 0.07f)},
        [&](float, float y) {
            // The mix factor is either 1 or 0, giving a hard step instead of a gradient: lighter
            // paint above 0.2 car lengths, darker below. The pale line drawn later runs along this
            // step.
            return mix(scale(body, 1.2f), scale(body, 0.65f), (groundY - y) < length * 0.2f ? 1.0f : 0.0f);
        });
    c.polygon({P(0.44f, 0.345f), P(0.64f, 0.345f), P(0.75f, 0.27f), P(0.36f, 0.27f)},
              rgb(0.15f, 0.2f, 0.28f));
    c.line(P(0.1f, 0.2f).x, P(0.1f, 0.2f).y, P(0.95f, 0.2f).x, P(0.95f, 0.2f).y, length * 0.008f,
           rgb(1, 1, 1, 0.35f));
    for (float u : {0.2f, 0.8f}) {
        // Wheel centres sit 0.1 lengths up and the tyre radius is also 0.1, so the tyres just
        // touch groundY. Change the two together or the car floats or sinks.
        const Vector2 wc = P(u, 0.1f);
        c.circle(wc.x, wc.y, length * 0.1f, rgb(0.06f, 0.06f, 0.07f));
        c.circle(wc.x, wc.y, length * 0.055f, rgb(0.7f, 0.72f, 0.75f));
    }
    if (lights) {
        const Vector2 head = P(0.985f, 0.17f), tail = P(0.015f, 0.17f);
        c.circle(head.x, head.y, length * 0.02f, rgb(1, 0.97f, 0.8f));
        c.circle(tail.x, tail.y, length * 0.02f, rgb(1, 0.15f, 0.1f));
    }
}

// A car seen from behind, centred on cx, standing on groundY.
void carRear(Canvas& c, float cx, float groundY, float width, Color body, bool glowing) {
    const float hw = width * 0.5f, h = width * 0.55f;
    // Wheels come before the body, which then hides everything above 0.15 h and leaves only the
    // lower part of the tyres showing. They reach slightly below groundY, so they look planted on
    // the road.
    c.rect(cx - hw * 0.92f, groundY - h * 0.25f, cx - hw * 0.62f, groundY + h * 0.02f,
           rgb(0.05f, 0.05f, 0.06f), 4);
    c.rect(cx + hw * 0.62f, groundY - h * 0.25f, cx + hw * 0.92f, groundY + h * 0.02f,
           rgb(0.05f, 0.05f, 0.06f), 4);
    c.polygon({{cx - hw, groundY - h * 0.15f},
               {cx - hw, groundY - h * 0.55f},
               {cx - hw * 0.7f, groundY - h * 0.95f},
               {cx + hw * 0.7f, groundY - h * 0.95f},
               {cx + hw, groundY - h * 0.55f},
               {cx + hw, groundY - h * 0.15f}},
              body);
    c.polygon({{cx - hw * 0.62f, groundY - h * 0.62f},
               {cx - hw * 0.5f, groundY - h * 0.9f},
               {cx + hw * 0.5f, groundY - h * 0.9f},
               {cx + hw * 0.62f, groundY - h * 0.62f}},
              rgb(0.12f, 0.16f, 0.22f));
    const Color tail = rgb(1.0f, 0.12f, 0.08f);
    for (float s : {-1.0f, 1.0f}) {
        if (glowing)
            c.circle(cx + s * hw * 0.72f, groundY - h * 0.45f, width * 0.16f, rgb(1, 0.1f, 0.05f, 0.18f));
        // The lamp grows inwards from 0.9 hw on either side, and the conditions keep the left edge
        // smaller than the right. With width 150 the right lamp runs from cx + 46.5 to cx + 67.5,
        // the left one is its mirror image.
        c.rect(cx + s * hw * 0.9f - (s > 0 ? width * 0.14f : 0), groundY - h * 0.5f,
               cx + s * hw * 0.9f + (s < 0 ? width * 0.14f : 0), groundY - h * 0.4f, tail, 3);
    }
    c.rect(cx - hw * 0.2f, groundY - h * 0.35f, cx + hw * 0.2f, groundY - h * 0.25f, rgb(0.9f, 0.9f, 0.85f),
           2);
}

// Puffs trail to the left and slightly upwards from (x, y), growing from about 0.3 to 1.2 times
// size while alpha falls from 0.33 towards 0.08. The caller's generator is advanced, so changing
// the number of puffs also changes whatever the caller draws from it afterwards.
void smoke(Canvas& c, float x, float y, float size, int puffs, Rng& rng) {
    for (int i = 0; i < puffs; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(puffs);
        const float r = size * (0.3f + t * 0.9f) * rng.range(0.8f, 1.2f);
        c.circle(x - t * size * 3.0f + rng.range(-0.3f, 0.3f) * size,
                 y - t * size * 0.8f + rng.range(-0.2f, 0.2f) * size, r,
                 rgb(0.9f, 0.9f, 0.92f, 0.25f * (1.0f - t) + 0.08f));
    }
}

void skyline(Canvas& c, float baseY, Color wall, bool lit, uint32_t seed) {
    Rng rng(seed);
    const float w = static_cast<float>(c.width());
    // Starting left of the canvas lets the first house be cut by the edge. Widths are at least 4%
    // of the canvas, so the loop ends; on 512 pixels they run from about 20 to 51.
    float x = -10;
    while (x < w) {
        const float bw = rng.range(w * 0.04f, w * 0.1f), bh = rng.range(w * 0.06f, w * 0.25f);
        c.rect(x, baseY - bh, x + bw, baseY + 1, scale(wall, rng.range(0.8f, 1.1f)));
        if (lit)
            for (float wy = baseY - bh + 6; wy < baseY - 6; wy += 9)
                for (float wx = x + 4; wx < x + bw - 4; wx += 8)
                    if (rng.chance(0.35f))
                        c.rect(wx, wy, wx + 4, wy + 5, rgb(1.0f, 0.85f, 0.45f, rng.range(0.6f, 1.0f)));
        x += bw + rng.range(0, w * 0.015f);
    }
}

void streetLamp(Canvas& c, float x, float groundY, float height, bool glow) {
    c.line(x, groundY, x, groundY - height, height * 0.04f, rgb(0.15f, 0.16f, 0.2f));
    c.line(x, groundY - height, x + height * 0.25f, groundY - height * 1.02f, height * 0.03f,
           rgb(0.15f, 0.16f, 0.2f));
    if (glow) {
        // The halo and the cone of light are nearly transparent, so what was painted before shows
        // through. On the ground the cone spans from -0.1 to 0.6 of the height, centred under the
        // lamp head at 0.25. The head itself is drawn after them and appears even without glow.
        c.circle(x + height * 0.25f, groundY - height * 0.98f, height * 0.3f, rgb(1, 0.9f, 0.6f, 0.15f));
        c.polygon({{x + height * 0.2f, groundY - height},
                   {x + height * 0.3f, groundY - height},
                   {x + height * 0.6f, groundY},
                   {x - height * 0.1f, groundY}},
                  rgb(1, 0.9f, 0.6f, 0.12f));
    }
    c.circle(x + height * 0.25f, groundY - height * 0.98f, height * 0.05f, rgb(1, 0.95f, 0.75f));
}

const Palette kSunset{rgb(0.25f, 0.15f, 0.4f),
                      rgb(1.0f, 0.6f, 0.3f),
                      rgb(0.45f, 0.25f, 0.4f),
                      rgb(0.25f, 0.15f, 0.25f),
                      rgb(0.2f, 0.15f, 0.15f),
                      rgb(1.0f, 0.85f, 0.5f),
                      false};
const Palette kNight{rgb(0.02f, 0.03f, 0.1f),
                     rgb(0.12f, 0.12f, 0.3f),
                     rgb(0.08f, 0.08f, 0.18f),
                     rgb(0.05f, 0.05f, 0.12f),
                     rgb(0.06f, 0.06f, 0.1f),
                     rgb(0.9f, 0.92f, 1.0f),
                     true};
const Palette kDay{rgb(0.3f, 0.55f, 0.9f),
                   rgb(0.8f, 0.9f, 0.98f),
                   rgb(0.5f, 0.62f, 0.7f),
                   rgb(0.3f, 0.5f, 0.3f),
                   rgb(0.35f, 0.55f, 0.25f),
                   rgb(1.0f, 1.0f, 0.9f),
                   false};
const Palette kDusk{rgb(0.1f, 0.1f, 0.3f),
                    rgb(0.9f, 0.4f, 0.35f),
                    rgb(0.3f, 0.2f, 0.35f),
                    rgb(0.15f, 0.1f, 0.2f),
                    rgb(0.12f, 0.1f, 0.14f),
                    rgb(1.0f, 0.75f, 0.45f),
                    false};

// --- the pictures ----------------------------------------------------------------------------------

void loadingPictures(ContentOutput& out) {
    const int W = 512, H = 288;
    {
        Canvas c(W, H);
        landscape(c, kSunset, 150, 300, 120, 401);
        road(c, 150, 256, 300, rgb(0.14f, 0.12f, 0.15f), rgb(0.95f, 0.85f, 0.6f));
        for (int i = 0; i < 5; ++i) {
            // Lamps evenly spaced in depth shrink as 1 / distance, like the road's dashes. The
            // factor 330 places them just outside the road's half width of 300, and 138 is the
            // distance from horizon to bottom edge, so their feet stay on the ground plane. Lamp 1
            // has t 0.56: foot at about (73, 227), height 78.
            const float t = 1.0f / (static_cast<float>(i) * 0.8f + 1.0f);
            streetLamp(c, 256 - 330 * t, 150 + 138 * t, 140 * t, false);
        }
        carRear(c, 256, 262, 150, rgb(0.85f, 0.1f, 0.12f), false);
        save(out, "loading1", c);
    }
    {
        Canvas c(W, H);
        landscape(c, kNight, 160, 420, 50, 402);
        skyline(c, 162, rgb(0.1f, 0.1f, 0.18f), true, 403);
        road(c, 160, 256, 280, rgb(0.08f, 0.08f, 0.1f), rgb(0.7f, 0.7f, 0.6f));
        for (int i = 0; i < 4; ++i) {
            // Same perspective on the right side: 128 pixels lie below this horizon and 300 clears
            // the half width of 280. A changed horizon or road width must be carried over here.
            const float t = 1.0f / (static_cast<float>(i) + 1.0f);
            streetLamp(c, 256 + 300 * t, 160 + 128 * t, 130 * t, true);
        }
        carRear(c, 230, 266, 140, rgb(0.1f, 0.3f, 0.8f), true);
        save(out, "loading2", c);
    }
    {
        Canvas c(W, H);
        landscape(c, kDay, 140, 90, 50, 404);
        // The lake beside the road, catching the sky.
        c.polygon({{290, 142}, {512, 142}, {512, 220}, {380, 200}}, [](float, float y) {
            return mix(rgb(0.6f, 0.75f, 0.85f), rgb(0.2f, 0.4f, 0.55f), (y - 142) / 80.0f);
        });
        road(c, 140, 200, 260, rgb(0.25f, 0.25f, 0.27f), rgb(0.95f, 0.95f, 0.9f));
        // The smoke and the trees share this generator, so they must keep their order for the
        // trees to stay where they are.
        Rng rng(405);
        carSide(c, 150, 250, 190, rgb(0.95f, 0.75f, 0.1f), false, false);
        // Painted after the car so that the smoke lies over the rear wheel, whose centre is at
        // (188, 231).
        smoke(c, 170, 235, 40, 10, rng);
        for (int i = 0; i < 12; ++i) {
            const float x = rng.range(0, 180), y = rng.range(150, 175), s = rng.range(10, 22);
            c.polygon({{x, y - s * 2}, {x + s * 0.6f, y}, {x - s * 0.6f, y}}, rgb(0.12f, 0.3f, 0.15f));
        }
        save(out, "loading3", c);
    }
    {
        // The showroom: a tiled floor in perspective, cars on stands and spot lights.
        Canvas c(W, H);
        c.shade([](float x, float y, Color) {
            if (y < 150) return mix(rgb(0.85f, 0.87f, 0.9f), rgb(0.7f, 0.72f, 0.78f), y / 150.0f);
            const float t = (y - 150) / 138.0f;
            // Depth is 1 / t, so the cross lines crowd together towards the wall: depth times 2 is
            // a whole number at t 1, 2/3 and 1/2, or y 288, 242 and 219. The lower limit on t
            // keeps the division finite at the wall.
            const float depth = 1.0f / std::max(t, 0.02f);
            const bool line = std::fmod(depth * 2.0f, 1.0f) < 0.05f ||
                              std::fmod((x - 256) / (t * 512 + 1) * 6 + 100, 1.0f) < 0.04f;
            return line ? rgb(0.6f, 0.6f, 0.64f) : mix(rgb(0.75f, 0.76f, 0.8f), rgb(0.9f, 0.9f, 0.92f), t);
        });
        c.rect(0, 96, 512, 108, rgb(0.1f, 0.35f, 0.75f));
        const Color cars[3] = {rgb(0.85f, 0.1f, 0.1f), rgb(0.1f, 0.1f, 0.12f), rgb(0.95f, 0.95f, 0.95f)};
        for (int i = 0; i < 3; ++i) {
            const float x = 40 + 160 * static_cast<float>(i);
            // The light beam comes first so that the stand and the car cover it. The stand's top
            // edge and the car's ground line are both 222, and the middle car faces the other way.
            c.polygon({{x + 60, 0}, {x + 80, 0}, {x + 150, 230}, {x - 10, 230}}, rgb(1, 1, 0.9f, 0.12f));
            c.rect(x - 5, 222, x + 145, 236, rgb(0.8f, 0.82f, 0.86f), 6);
            carSide(c, x, 222, 140, cars[i], i % 2 == 1, false);
        }
        save(out, "loading4", c);
    }
}

void storyPages(ContentOutput& out) {
    const int W = 512, H = 384;
    {
        // Night in the city: a lone car under a street lamp.
        Canvas c(W, H);
        landscape(c, kNight, 230, 90, 60, 411);
        skyline(c, 235, rgb(0.08f, 0.08f, 0.16f), true, 412);
        // The street covers the lower part of the landscape. Lamp and car stand on it at different
        // depths, the car nearer at 345, so it is painted over the lamp's light.
        c.rect(0, 300, 512, 384, rgb(0.07f, 0.07f, 0.09f));
        streetLamp(c, 300, 330, 180, true);
        carSide(c, 130, 345, 240, rgb(0.75f, 0.1f, 0.12f), false, true);
        save(out, "story1", c);
    }
    {
        // The first drift: smoke and motion lines on the highway at dusk.
        Canvas c(W, H);
        landscape(c, kDusk, 180, 380, 150, 413);
        road(c, 180, 300, 420, rgb(0.15f, 0.13f, 0.16f), rgb(0.9f, 0.8f, 0.6f));
        Rng rng(414);
        // Here the smoke goes behind the car, unlike in the third loading picture, so the bodywork
        // stays clear.
        smoke(c, 300, 300, 60, 14, rng);
        for (int i = 0; i < 9; ++i) {
            const float y = rng.range(230, 330);
            c.line(20, y, rng.range(120, 220), y, 3, rgb(1, 1, 1, 0.35f));
        }
        carSide(c, 220, 330, 230, rgb(0.1f, 0.5f, 0.9f), false, true);
        save(out, "story2", c);
    }
    {
        // The reward: a trophy on a podium, coins falling, sunrise behind.
        Canvas c(W, H);
        c.shade([](float x, float y, Color) {
            // The angle is measured from straight up around (256, 300), a point the podium hides
            // later. One full turn spans 16 units, making 8 bright and 8 darker rays of 22.5
            // degrees each. The + 20 keeps the value positive for fmod on the left side, where the
            // angle is negative.
            const float a = std::atan2(x - 256, 300 - y);
            const bool ray = std::fmod(a * 8 / kPi + 20, 2.0f) < 1.0f;
            return mix(ray ? rgb(1.0f, 0.8f, 0.35f) : rgb(1.0f, 0.65f, 0.3f), rgb(0.5f, 0.2f, 0.35f),
                       y / 420.0f);
        });
        c.rect(156, 280, 356, 384, rgb(0.25f, 0.25f, 0.35f));
        c.rect(166, 290, 346, 384, rgb(0.35f, 0.35f, 0.48f));
        const Color gold = rgb(1.0f, 0.78f, 0.2f);
        c.polygon({{196, 100}, {316, 100}, {300, 170}, {270, 200}, {242, 200}, {212, 170}}, gold);
        c.ring(190, 130, 24, 10, gold, 180, 360);
        c.ring(322, 130, 24, 10, gold, 0, 180);
        c.rect(244, 200, 268, 250, gold);
        c.rect(216, 250, 296, 280, scale(gold, 0.8f), 4);
        Rng rng(415);
        for (int i = 0; i < 18; ++i) {
            // Coins are painted last and fall in front of the trophy. The dark disc, 2 pixels
            // larger, leaves an outline that separates gold coins from the gold cup.
            const float x = rng.range(20, 492), y = rng.range(10, 260), r = rng.range(10, 18);
            c.circle(x, y, r + 2, rgb(0.5f, 0.3f, 0.05f));
            c.circle(x, y, r, rgb(1.0f, 0.82f, 0.25f));
            c.ring(x, y, r * 0.65f, 2, rgb(1.0f, 0.92f, 0.55f));
        }
        save(out, "story3", c);
    }
}

// A head-and-shoulders portrait for the driver choice.
void portrait(ContentOutput& out, const std::string& name, bool woman) {
    Canvas c(256, 384);
    // One set of choices for both portraits; only the hair shapes, brows and lip colour branch
    // further down, so the face geometry stays shared.
    const Color bgTop = woman ? rgb(0.75f, 0.3f, 0.55f) : rgb(0.2f, 0.45f, 0.8f);
    c.shade([&](float, float y, Color) { return mix(bgTop, scale(bgTop, 0.35f), y / 384.0f); });
    const Color skin = woman ? rgb(0.93f, 0.75f, 0.62f) : rgb(0.8f, 0.6f, 0.45f);
    const Color hair = woman ? rgb(0.35f, 0.18f, 0.1f) : rgb(0.12f, 0.1f, 0.08f);
    const Color jacket = woman ? rgb(0.1f, 0.1f, 0.12f) : rgb(0.7f, 0.15f, 0.12f);
    if (woman) c.rect(62, 90, 194, 300, hair, 60); // long hair behind the head
    c.rect(20, 270, 236, 420, jacket, 70);
    c.polygon({{100, 270}, {156, 270}, {128, 330}}, rgb(0.95f, 0.95f, 0.95f));
    c.rect(108, 220, 148, 280, scale(skin, 0.9f), 12);
    c.drawSdf(
        [](float x, float y) { return std::hypot((x - 128) / 62.0f, (y - 160) / 78.0f) * 62.0f - 62.0f; },
        skin, 60, 80, 196, 240);
    // The fringe must follow the face, as it overlaps the forehead; the side pieces likewise cover
    // the edges of the face.
    if (woman) {
        c.rect(66, 84, 190, 130, hair, 40);
        c.polygon({{66, 110}, {90, 100}, {80, 200}, {62, 200}}, hair);
        c.polygon({{190, 110}, {166, 100}, {176, 200}, {194, 200}}, hair);
    } else {
        c.rect(68, 82, 188, 122, hair, 26);
        c.rect(66, 105, 78, 150, hair, 4);
        c.rect(178, 105, 190, 150, hair, 4);
    }
    for (float ex : {104.0f, 152.0f}) {
        c.circle(ex, 160, 9, rgb(1, 1, 1));
        c.circle(ex, 161, 5, rgb(0.15f, 0.25f, 0.3f));
        c.line(ex - 12, 142, ex + 12, woman ? 140.0f : 144.0f, 4, hair);
    }
    c.line(128, 165, 124, 190, 3, scale(skin, 0.75f));
    c.ring(128, 196, 16, 4, woman ? rgb(0.8f, 0.2f, 0.3f) : rgb(0.5f, 0.25f, 0.2f), 120, 240);
    save(out, name, c);
}

void menuBackgrounds(ContentOutput& out) {
    {
        Canvas c(1024, 576);
        landscape(c, kDusk, 330, 700, 250, 421);
        skyline(c, 332, rgb(0.15f, 0.1f, 0.2f), true, 422);
        c.rect(0, 400, 1024, 576, rgb(0.1f, 0.09f, 0.12f));
        c.rect(0, 396, 1024, 404, rgb(0.8f, 0.8f, 0.75f));
        Rng rng(423);
        for (int i = 0; i < 14; ++i) {
            // Streaks of light on the road, alternating red and warm white like tail lamps and
            // headlamps. They start at x 200 at the latest and end at 300 or beyond, so none runs
            // backwards, and the car painted next covers them.
            const float y = rng.range(410, 470);
            c.line(rng.range(0, 200), y, rng.range(300, 700), y, rng.range(2, 5),
                   i % 2 ? rgb(1, 0.3f, 0.2f, 0.5f) : rgb(1, 0.9f, 0.7f, 0.4f));
        }
        carSide(c, 380, 520, 460, rgb(0.9f, 0.12f, 0.1f), false, true);
        smoke(c, 400, 500, 70, 12, rng);
        save(out, "menu_bg1", c);
    }
    {
        Canvas c(1024, 576);
        c.shade([](float, float y, Color) {
            if (y < 380) return mix(rgb(0.2f, 0.22f, 0.28f), rgb(0.35f, 0.37f, 0.45f), y / 380.0f);
            return mix(rgb(0.3f, 0.3f, 0.34f), rgb(0.15f, 0.15f, 0.18f), (y - 380) / 196.0f);
        });
        for (int i = 0; i < 4; ++i) {
            // Lamps are 250 pixels apart while their beams are 320 wide at the bottom, so
            // neighbours overlap by 70 there and the floor has no dark gaps.
            const float x = 130 + 250 * static_cast<float>(i);
            c.rect(x - 50, 30, x + 50, 44, rgb(1, 1, 0.95f), 4);
            c.polygon({{x - 40, 44}, {x + 40, 44}, {x + 160, 520}, {x - 160, 520}}, rgb(1, 1, 0.9f, 0.07f));
        }
        c.rect(0, 250, 1024, 262, rgb(0.95f, 0.65f, 0.1f));
        c.rect(300, 470, 760, 500, rgb(0.6f, 0.62f, 0.68f), 10);
        // The ground line lies 5 pixels below the platform's top edge, so the wheels appear to
        // stand on it instead of on its rim.
        carSide(c, 310, 475, 440, rgb(0.1f, 0.35f, 0.85f), true, true);
        save(out, "menu_bg2", c);
    }
}

} // namespace

void PictureTextures::writeAll(ContentOutput& out) {
    loadingPictures(out);
    storyPages(out);
    portrait(out, "driver_man", false);
    portrait(out, "driver_woman", true);
    menuBackgrounds(out);
}

} // namespace contentgen
