/*
 * Writes the materials and textures of the lane traffic and its effects. writeAll() sends each
 * material through material() as a small JSON file, then draws three textures in code and stores
 * them as PNGs through save(). A material names its texture by string only, so the names given to
 * save() have to match those given to material().
 */
#include "tools/contentgen/TrafficMaterials.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/SceneDoc.h"
#include "tools/contentgen/TrafficCatalog.h"

namespace contentgen {
namespace {

// Drops the noise of widening float to double: 0.07f would otherwise come out as about
// 0.0700000003.
double rd(float v) {
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}

void material(ContentOutput& out, const std::string& name, const char* shader, Color c,
              const char* texture = nullptr) {
    ojson m;
    m["shader"] = shader;
    m["color"] = {rd(c.r), rd(c.g), rd(c.b), rd(c.a)};
    if (texture) m["mainTexture"] = texture;
    out.writeText("materials/" + name + ".json", m.dump(1) + "\n");
}

void save(ContentOutput& out, const std::string& name, const Canvas& c, bool alpha) {
    std::string err;
    if (!c.savePng(out.path("textures/" + name + ".png"), alpha, &err))
        out.fail("texture " + name + ": " + err);
}

float smoothstep(float e0, float e1, float x) {
    // Gives 0 up to e0 and 1 from e1 on: smoothstep(0.58, 0.72, 0.65) has t = 0.5 and returns 0.5.
    // The two edges must differ, or this divides by zero.
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Charred paint: near-black soot, grey ash where the paint has burnt through, rust and blistered
// specks. Tiles, since it covers whole bodies at 2 m a repeat.
Canvas burntMetal() {
    const int size = 256;
    Canvas c(size, size);
    c.shade([&](float x, float y, Color) {
        const float u = x / size, v = y / size;
        // The period equals the frequency, here 6, so the pattern at u = 1 meets the one at u = 0.
        // Each layer has its own seed, which keeps soot, ash and rust from lining up.
        const float soot = Noise::fbm2Tiled(u * 6, v * 6, 6, 6, 5, 301);
        const float ash = smoothstep(0.58f, 0.72f, Noise::fbm2Tiled(u * 4, v * 4, 4, 4, 4, 302));
        const float rust = smoothstep(0.66f, 0.8f, Noise::fbm2Tiled(u * 8, v * 8, 8, 8, 3, 303));
        const float speck = Noise::hash2(static_cast<int>(x), static_cast<int>(y), 304);
        const float k = 0.035f + 0.05f * soot + (speck > 0.94f ? 0.04f : 0.0f);
        Color col{k, k * 0.96f, k * 0.92f, 1};
        col = Color::lerp(col, {0.2f, 0.09f, 0.04f, 1}, rust * 0.45f);
        // Ash is blended after rust and so covers it: where both are full, rust keeps 0.45 * 0.5 =
        // 0.225 of the mix.
        col = Color::lerp(col, {0.3f, 0.3f, 0.29f, 1}, ash * 0.5f);
        return col;
    });
    return c;
}

// A soft puff: white, its alpha a round fall-off broken up by noise.
Canvas puff(uint32_t seed, float noiseAmount) {
    const int size = 64;
    Canvas c(size, size);
    c.shade([&](float x, float y, Color) {
        const float dx = x / size - 0.5f, dy = y / size - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2;
        const float n = Noise::fbm2(x / size * 5, y / size * 5, 4, seed);
        // Noise shifts the radius before the fall-off, which frays the edge: with noiseAmount 0.6,
        // n = 1 adds 0.3 to r.
        const float a = std::clamp((1 - smoothstep(0.35f, 1.0f, r + (n - 0.5f) * noiseAmount)), 0.0f, 1.0f);
        // Squaring thins the rim, 0.5 becoming 0.25, while the solid middle stays at 1.
        return Color{1, 1, 1, a * a};
    });
    return c;
}

} // namespace

void TrafficMaterials::writeAll(ContentOutput& out) {
    for (const auto& p : TrafficCatalog::paints())
        material(out, std::string("mat_traffic_") + p.name, "Lit", {p.r, p.g, p.b, 1});
    material(out, "mat_traffic_glass", "Lit", {0.07f, 0.09f, 0.12f, 1});
    material(out, "mat_traffic_trim", "Lit", {0.1f, 0.1f, 0.11f, 1});
    material(out, "mat_traffic_lamps", "Unlit", Color::white());
    material(out, "mat_traffic_cargo", "Lit", {0.93f, 0.93f, 0.9f, 1});
    material(out, "mat_traffic_tyre", "Lit", {0.07f, 0.07f, 0.07f, 1});
    material(out, "mat_traffic_rim", "Lit", {0.78f, 0.78f, 0.8f, 1});
    material(out, "mat_traffic_rim_steel", "Lit", {0.82f, 0.8f, 0.74f, 1});
    material(out, "mat_hazard_off", "Lit", {0.5f, 0.28f, 0.06f, 1});
    material(out, "mat_hazard_on", "Unlit", {1.0f, 0.62f, 0.08f, 1});
    material(out, "mat_burnt", "Lit", Color::white(), "burnt_metal");
    // Smoke and soot share one puff, as fire and explosion do below, and differ only in colour and
    // opacity.
    material(out, "mat_fx_smoke", "Particles/Alpha", {0.42f, 0.42f, 0.42f, 0.55f}, "fx_smoke");
    material(out, "mat_fx_soot", "Particles/Alpha", {0.12f, 0.11f, 0.1f, 0.7f}, "fx_smoke");
    material(out, "mat_fx_fire", "Particles/Additive", {1.0f, 0.55f, 0.18f, 0.9f}, "fx_fire");
    material(out, "mat_fx_explosion", "Particles/Additive", {1.0f, 0.72f, 0.32f, 1}, "fx_fire");
    material(out, "mat_fx_spark", "Particles/Additive", {1.0f, 0.85f, 0.45f, 1});

    save(out, "burnt_metal", burntMetal(), false);
    save(out, "fx_smoke", puff(311, 0.6f), true);
    save(out, "fx_fire", puff(312, 0.9f), true);
}

} // namespace contentgen
