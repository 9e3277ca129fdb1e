/*
 * Writes one small JSON file per row of a fixed material table, holding a shader name, a colour
 * and, where the row has one, a texture name. The table is the sole input, so adding or changing a
 * material means editing a row.
 */
#include "tools/contentgen/MaterialLibrary.h"

#include <cmath>

#include "tools/contentgen/SceneDoc.h"

namespace contentgen {
namespace {

// One table row. The name becomes the file name under materials/, so it has to be unique. The four
// floats are the material colour with alpha last; 1, 1, 1, 1 leaves the texture and vertex colours
// unchanged when multiplied.
struct Entry {
    const char* name;
    const char* shader;
    const char* texture; // null: untextured (white), colours come from the vertices
    float r, g, b, a;
};

// clang-format off
const Entry kMaterials[] = {
    // Roads and ground.
    {"mat_highway", "Lit", "road_highway", 1, 1, 1, 1},
    {"mat_street", "Lit", "road_street", 1, 1, 1, 1},
    {"mat_town_street", "Lit", "road_town", 1, 1, 1, 1},
    {"mat_junction", "Lit", "road_junction", 1, 1, 1, 1},
    {"mat_asphalt", "Lit", "asphalt", 1, 1, 1, 1},
    {"mat_lot", "Lit", "road_lot", 1, 1, 1, 1},
    {"mat_concrete", "Lit", "concrete", 1, 1, 1, 1},
    {"mat_gravel", "Lit", "gravel", 1, 1, 1, 1},
    {"mat_ground", "Lit", "ground", 1, 1, 1, 1},
    {"mat_grass", "Lit", "grass", 1, 1, 1, 1},
    {"mat_sand", "Lit", "sand", 1, 1, 1, 1},
    {"mat_sidewalk", "Lit", "sidewalk", 1, 1, 1, 1},
    {"mat_ramp", "Lit", "ramp", 1, 1, 1, 1},
    {"mat_water", "Transparent", "water", 1, 1, 1, 0.82f},
    // Buildings and furniture.
    {"mat_facade1", "Lit", "facade1", 1, 1, 1, 1},
    {"mat_facade2", "Lit", "facade2", 1, 1, 1, 1},
    {"mat_facade3", "Lit", "facade3", 1, 1, 1, 1},
    {"mat_facade4", "Lit", "facade4", 1, 1, 1, 1},
    {"mat_roof", "Lit", "roof", 1, 1, 1, 1},
    {"mat_metal", "Lit", "metal", 1, 1, 1, 1},
    {"mat_painted", "Lit", nullptr, 1, 1, 1, 1},
    {"mat_sign", "Lit", "sign_gantry", 1, 1, 1, 1},
    {"mat_billboard1", "Lit", "billboard1", 1, 1, 1, 1},
    {"mat_billboard2", "Lit", "billboard2", 1, 1, 1, 1},
    {"mat_bark", "Lit", nullptr, 1, 1, 1, 1},
    {"mat_leaves", "Lit", "leaves", 1, 1, 1, 1},
    {"mat_props", "Lit", "props", 1, 1, 1, 1},
    {"mat_sky", "Unlit", "sky", 1, 1, 1, 1},
    // Showroom and garage.
    {"mat_showroom_floor", "Lit", "showroom_floor", 1, 1, 1, 1},
    // Indoor walls and ceiling carry their light in vertex colours: one sun cannot light a room.
    {"mat_showroom_wall", "Unlit", "showroom_wall", 1, 1, 1, 1},
    {"mat_showroom_ceiling", "Unlit", "showroom_ceiling", 0.92f, 0.92f, 0.92f, 1},
    {"mat_paintbay_floor", "Lit", "paintbay_floor", 1, 1, 1, 1},
    {"mat_stand", "Lit", "metal", 0.92f, 0.93f, 0.97f, 1},
    {"mat_light", "Unlit", nullptr, 1, 0.98f, 0.92f, 1},
    {"mat_light_blue", "Unlit", nullptr, 0.45f, 0.75f, 1, 1},
    {"mat_glass", "Transparent", nullptr, 0.7f, 0.85f, 0.95f, 0.35f},
    {"mat_weapon", "Lit", nullptr, 1, 1, 1, 1},
};
// clang-format on

} // namespace

// Visits the rows in table order and hands each finished text to the output, ending it with a
// newline. Nothing is kept between rows.
void MaterialLibrary::writeAll(ContentOutput& out) {
    for (const Entry& e : kMaterials) {
        ojson m;
        m["shader"] = e.shader;
        // Widening a float to double exposes its binary error: 0.82f would be printed as roughly
        // 0.81999999. Scaling to 820, rounding and dividing by 1000 gives a double that prints as
        // 0.82. Colours finer than three decimals are lost here.
        auto rd = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
        m["color"] = {rd(e.r), rd(e.g), rd(e.b), rd(e.a)};
        // The member is left out altogether for an untextured material, rather than written as
        // null or an empty name.
        if (e.texture) m["mainTexture"] = e.texture;
        out.writeText(std::string("materials/") + e.name + ".json", m.dump(1) + "\n");
    }
}

} // namespace contentgen
