/*
 * Lays out a highway map in memory, then writes it as meshes, a world template and a lane file;
 * scene() separately builds the scene document that refers to that template. Places are worked out
 * in road coordinates, z along the road and d sideways from its centre, and HighwayLayout turns
 * them into world points. Each mesh stores its vertices relative to an origin, and the template
 * puts the object at that same origin. Buildings, props and trees are placed first and sorted into
 * chunks by their z when the meshes are made. The generators have fixed seeds, so the order of the
 * random draws is part of the result.
 */
#include "tools/contentgen/HighwayBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "tools/contentgen/Noise.h"
#include "tools/contentgen/PropMeshes.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {
namespace {

using L = HighwayLayout;
constexpr float kPi = 3.14159265358979f;
const Vector3 kUp{0, 1, 0};

// e0 may be the larger one, and then the curve falls: smoothstep(0.9, 0.75, x) is 0 at x = 0.9,
// 0.5 at 0.825 and 1 at 0.75. The two edges must differ, since their difference is the divisor.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Color lerpColor(Color a, Color b, float t) {
    return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

// For origins that go into a document. The same rounded value has to be subtracted from the
// vertices, or the mesh would sit slightly off its place.
Vector3 roundMm(Vector3 v) {
    auto r = [](float f) { return std::round(f * 1000.0f) / 1000.0f; };
    return {r(v.x), r(v.y), r(v.z)};
}

std::string twoDigits(int i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", i);
    return buf;
}

// Sample positions from z0 to z1: both ends plus every multiple of step between them, so chunks that
// share an edge share its vertices exactly.
std::vector<float> rowsBetween(float z0, float z1, float step) {
    std::vector<float> zs{z0};
    // Multiples are counted from kMinZ and not from z0. With step 5, a range from 12 to 22 past
    // kMinZ starts at k = 3 and gives rows at 12, 15, 20 and 22.
    float k = std::floor((z0 - L::kMinZ) / step) + 1;
    for (;; k += 1) {
        const float z = L::kMinZ + k * step;
        // The centimetre of slack on both sides stops a multiple that falls on an end from adding
        // a second, almost equal row and a sliver of a quad.
        if (z >= z1 - 0.01f) break;
        if (z > z0 + 0.01f) zs.push_back(z);
    }
    zs.push_back(z1);
    return zs;
}

// Up follows the road's own slope; Right and Left are level with the cross-section, along the
// road's right-hand direction or against it.
enum class Facing { Up, Right, Left };

// A band between two lines running along the road, at road offsets (d0, y0) and (d1, y1).
template <class UvFn>
void strip(MeshBuilder& m, int sub, const std::vector<float>& zs, Vector3 origin, float d0, float y0,
           float d1, float y1, Facing facing, UvFn uv, Color col = Color::white()) {
    int prev0 = -1, prev1 = -1;
    Vector3 prevFace;
    for (float z : zs) {
        const Vector3 r = L::right(z);
        // Forward crossed with right points up here: (0,0,1) x (1,0,0) = (0,1,0). Taking it at
        // each row tilts the normals with the road.
        const Vector3 n = Vector3::cross(L::tangent(z), r).normalized();
        const Vector3 face = facing == Facing::Up ? n : (facing == Facing::Right ? r : -r);
        const Vector3 p0 = L::surface(z, d0) + Vector3{0, y0, 0} - origin;
        const Vector3 p1 = L::surface(z, d1) + Vector3{0, y1, 0} - origin;
        const int i0 = m.vertex(p0, face, uv(z, d0, y0), col);
        const int i1 = m.vertex(p1, face, uv(z, d1, y1), col);
        // The first row has nothing to join to. The corners go round the quad, out along one line
        // and back along the other, and neighbouring rows share vertices, so shading runs smoothly
        // along the road.
        if (prev0 >= 0) m.quadFacing(sub, prev0, i0, i1, prev1, prevFace);
        prev0 = i0;
        prev1 = i1;
        prevFace = face;
    }
}

// A closed convex cross-section (d, y offsets around dCentre) swept along the road from zA to zB, with
// flat faces and end caps.
void extrude(MeshBuilder& m, int sub, float zA, float zB, float dCentre, const std::vector<Vector2>& profile,
             Vector3 origin, Color col, float step = 5.0f) {
    // Cutting gaps out of a chunk can leave a scrap of a run, and one shorter than 5 cm is not
    // worth two end caps.
    if (zB - zA < 0.05f) return;
    const std::vector<float> zs = rowsBetween(zA, zB, step);
    Vector2 centroid{0, 0};
    for (auto& p : profile)
        centroid += p;
    centroid = centroid / static_cast<float>(profile.size());
    for (size_t i = 0; i < profile.size(); ++i) {
        const Vector2 a = profile[i], b = profile[(i + 1) % profile.size()];
        // A perpendicular of the edge, turned round if it points at the centroid, so the profile
        // may be listed in either direction. For a box edge from (-0.3, 0) to (-0.3, 1) it starts
        // as (1, 0); the edge's middle lies at (-0.3, 0) from the centroid, the dot product is
        // -0.3, and it becomes (-1, 0). This relies on the profile being convex.
        Vector2 n{b.y - a.y, -(b.x - a.x)};
        if (Vector2::dot(n, (a + b) * 0.5f - centroid) < 0) n = -n;
        n = n.normalized();
        // Rows are joined only within one profile edge. Each edge gets its own vertices, which
        // keeps the corners of the profile sharp.
        int prevA = -1, prevB = -1;
        Vector3 prevFace;
        for (float z : zs) {
            const Vector3 r = L::right(z);
            const Vector3 face = r * n.x + kUp * n.y;
            const Vector3 pa = L::surface(z, dCentre + a.x) + Vector3{0, a.y, 0} - origin;
            const Vector3 pb = L::surface(z, dCentre + b.x) + Vector3{0, b.y, 0} - origin;
            const float v = z / 2.0f;
            const int ia = m.vertex(pa, face, {a.x + a.y, v}, col),
                      ib = m.vertex(pb, face, {b.x + b.y, v}, col);
            if (prevA >= 0) m.quadFacing(sub, prevA, ia, ib, prevB, prevFace);
            prevA = ia;
            prevB = ib;
            prevFace = face;
        }
    }
    // Each cap is a fan from the first profile point, which again needs a convex outline: six
    // points give four triangles. The start cap faces back along the road and the end cap forward.
    for (int end = 0; end < 2; ++end) {
        const float z = end ? zB : zA;
        const Vector3 face = L::tangent(z) * (end ? 1.0f : -1.0f);
        std::vector<int> ids;
        for (auto& p : profile)
            ids.push_back(
                m.vertex(L::surface(z, dCentre + p.x) + Vector3{0, p.y, 0} - origin, face, {p.x, p.y}, col));
        for (size_t i = 1; i + 1 < ids.size(); ++i)
            m.triangleFacing(sub, ids[0], ids[i], ids[i + 1], face);
    }
}

// The parts of [z0, z1] outside every gap.
std::vector<std::pair<float, float>> openRuns(float z0, float z1,
                                              const std::vector<std::pair<float, float>>& gaps) {
    // Cuts the gaps out one after another, so they may overlap and come in any order. From 0 to
    // 100 with gaps 20..30 and 90..120, the first cut leaves 0..20 and 30..100, and the second
    // shortens the latter to 30..90. A gap over the whole range leaves no runs.
    std::vector<std::pair<float, float>> runs{{z0, z1}};
    for (auto& g : gaps) {
        std::vector<std::pair<float, float>> next;
        for (auto& r : runs) {
            if (g.second <= r.first || g.first >= r.second) {
                next.push_back(r);
                continue;
            }
            if (g.first > r.first) next.push_back({r.first, g.first});
            if (g.second < r.second) next.push_back({g.second, r.second});
        }
        runs = std::move(next);
    }
    return runs;
}

bool inGaps(float z, const std::vector<std::pair<float, float>>& gaps) {
    // Both ends count as inside, so a lamp exactly at the end of a median barrier is left out too.
    for (auto& g : gaps)
        if (z >= g.first && z <= g.second) return true;
    return false;
}

Color grassColor(Vector3 w) {
    const Color lush{0.30f, 0.49f, 0.19f, 1}, light{0.45f, 0.58f, 0.24f, 1}, dry{0.6f, 0.57f, 0.33f, 1};
    // The noise is sampled at world positions, so colours carry on across chunk borders. The fine
    // pattern mixes the two greens; the broader one adds dry patches only where it passes 0.62.
    Color c = lerpColor(lush, light, Noise::fbm2(w.x / 60.0f, w.z / 60.0f, 3, 5u));
    return lerpColor(c, dry, smoothstep(0.62f, 0.8f, Noise::fbm2(w.x / 170.0f, w.z / 170.0f, 3, 9u)));
}

float hash01(Vector3 p, uint32_t salt) {
    // Hashes the 10 cm ground cell the point lies in and leaves its height out. A given position
    // gets its value without touching a random generator, so the order of calls does not matter.
    return Noise::hash2(static_cast<int>(std::floor(p.x * 10)), static_cast<int>(std::floor(p.z * 10)), salt);
}

} // namespace

HighwayBuilder::HighwayBuilder(ContentOutput& out, bool colliders) : out_(out), colliders_(colliders) {
    // Flat lots for the roadside stores of the town junction.
    const HighwayLayout::Junction* town = junction("TownWest");
    // One level strip on each side, 300 m long and 78 m from the centre line, at the road's height
    // by the junction. They have to be in the layout before trees are placed or terrain is built,
    // because both ask the layout about the ground.
    for (int side = -1; side <= 1; side += 2) {
        const Vector3 a = L::surface(town->z - 150, 78.0f * static_cast<float>(side));
        const Vector3 b = L::surface(town->z + 150, 78.0f * static_cast<float>(side));
        layout_.addPad({{a.x, a.z}, {b.x, b.z}, 30.0f, 50.0f, L::centre(town->z).y});
    }
    int index = 0;
    // The last chunk is cut short at kMaxZ, and the metre of slack keeps rounding from adding a
    // tiny extra one. The origin is the road's centre halfway along the chunk, which keeps the
    // vertex coordinates small.
    for (float z0 = L::kMinZ; z0 < L::kMaxZ - 1.0f; z0 += kChunkLength, ++index) {
        const float z1 = std::min(z0 + kChunkLength, L::kMaxZ);
        chunks_.push_back({index, z0, z1, roundMm(L::centre((z0 + z1) * 0.5f))});
    }
    lanes_.map = 0;
    lanes_.name = "map1";
}

// Gives null for an unknown name. The callers in this class use the result directly, so the names
// they pass have to exist in the layout.
const HighwayLayout::Junction* HighwayBuilder::junction(const char* name) const {
    for (auto& j : layout_.junctions())
        if (std::string(j.name) == name) return &j;
    return nullptr;
}

Vector3 HighwayBuilder::lotCentre() const {
    const auto* j = junction("StuntLot");
    // The 50 m is the half length used in lotSurface(), so the lot's near edge falls at the end of
    // its side road. Change both together.
    return layout_.sideRoadStart(*j) + L::sideRoadDir(*j) * (j->length + 50.0f);
}

std::vector<std::pair<float, float>> HighwayBuilder::gaps(int side) const {
    // Side 0 is the median, which opens for 28 m at every junction. Sides 1 and -1 are the guard
    // rails, which open only for roads on their own side and by twice the road's width: a 7 m road
    // gets a 14 m opening.
    std::vector<std::pair<float, float>> g;
    for (auto& j : layout_.junctions()) {
        if (side == 0)
            g.push_back({j.z - 14.0f, j.z + 14.0f});
        else if (j.side == side)
            g.push_back({j.z - j.width, j.z + j.width});
    }
    // The beach by the lake is open, so a car can leave the road and reach the water.
    if (side == 1) g.push_back({layout_.lake().zc - 90.0f, layout_.lake().zc + 90.0f});
    return g;
}

// ---------------------------------------------------------------------------------------------------
// Placement

void HighwayBuilder::placeBuildings() {
    // Everything below draws from this one sequence, so one more draw, or a changed street length,
    // alters all the buildings that follow.
    Rng rng(3101);
    const Color tints[4] = {
        {0.9f, 0.95f, 1.0f, 1}, {1.0f, 0.93f, 0.88f, 1}, {0.97f, 0.95f, 0.9f, 1}, {1, 1, 1, 1}};
    for (const auto& j : layout_.junctions()) {
        const std::string name = j.name;
        if (name == "StuntLot") continue;
        const Vector3 start = layout_.sideRoadStart(j), dir = L::sideRoadDir(j);
        // across is dir turned a quarter to the right: (0,0,1) becomes (1,0,0). yaw is measured
        // from +z towards +x, so a street along +x gets 90 degrees.
        const Vector3 across{dir.z, 0, -dir.x};
        const float yaw = std::atan2(dir.x, dir.z) * 180.0f / kPi;
        const bool town = name.rfind("Town", 0) == 0;
        const bool farm = name == "Farm", rest = name == "RestStop";
        for (int side = -1; side <= 1; side += 2) {
            // s is the distance along the street where the next frontage starts. The first 26 m
            // stay free by the highway, and after each building s moves on by its frontage and a
            // random space of 3 to 10 m.
            float s = 26.0f;
            while (s < j.length - 12.0f) {
                const float front = rng.range(12.0f, town ? 22.0f : 15.0f);
                const float depth = rng.range(11.0f, town ? 20.0f : 14.0f);
                // Stops when the frontage would end within 4 m of the street's end. On a 100 m
                // street, s = 80 with an 18 m front reaches 98, past 96, and that side is done.
                if (s + front > j.length - 4.0f) break;
                if (rest && side > 0) break; // the forecourt side of the rest stop stays open
                Building b;
                // Local z runs along the street (the frontage), local x across it (the depth).
                const float height = town ? rng.range(9.0f, 28.0f) : rng.range(5.5f, 10.0f);
                b.size = {depth, height, front};
                if (farm) b.size = {rng.range(12.0f, 18.0f), rng.range(7.0f, 11.0f), rng.range(14.0f, 22.0f)};
                // Half the depth is added last, so the front wall stays 6 to 9 m from the street's
                // edge whatever the depth. It has to follow the farm sizes above, which replace
                // b.size.
                const float setback = j.width * 0.5f + rng.range(6.0f, 9.0f) + b.size.x * 0.5f;
                b.ground = start + dir * (s + front * 0.5f) + across * (setback * static_cast<float>(side));
                b.ground.y = L::sideRoadY(j);
                // The base lies a metre under the ground level, a margin for ground that falls
                // away beneath a wall.
                b.baseY = b.ground.y - 1.0f;
                b.yaw = yaw;
                b.facade = town ? (rng.chance(0.5f) ? 0 : 2) : (farm ? 1 : (rng.chance(0.5f) ? 1 : 3));
                b.tint = tints[rng.rangeInt(0, 4)];
                buildings_.push_back(b);
                s += front + rng.range(3.0f, 10.0f);
            }
        }
    }
    // Big-box stores along the highway by the town junction, set back behind their car parks.
    const auto* town = junction("TownWest");
    for (int side = -1; side <= 1; side += 2) {
        // The steps leave the side road free: the nearest centre is at least 49 m from the
        // junction and half a frontage is at most 20 m. Neighbours stay at least 43 m apart, more
        // than the widest frontage of 40 m.
        for (float dz : {-110.0f, -55.0f, 60.0f, 115.0f}) {
            const float z = town->z + dz + rng.range(-6.0f, 6.0f);
            Building b;
            // Frontage along the highway (local z), depth away from it (local x).
            b.size = {rng.range(20.0f, 28.0f), rng.range(8.0f, 14.0f), rng.range(26.0f, 40.0f)};
            // The front wall stands 60 m from the centre line for any depth. With depths of 20 to
            // 28 m the centres fall at 70 to 74 m, near the middle line of the pads from the
            // constructor.
            const float d = (60.0f + b.size.x * 0.5f) * static_cast<float>(side);
            b.ground = L::surface(z, d);
            // The pad is level at the junction's height, so the slope of the highway at z is left
            // out.
            b.ground.y = L::centre(town->z).y;
            b.baseY = b.ground.y - 1.5f;
            b.yaw = L::heading(z);
            b.facade = rng.chance(0.5f) ? 0 : 3;
            b.tint = tints[rng.rangeInt(0, 4)];
            buildings_.push_back(b);
        }
    }
    // The rest stop's shop.
    const auto* rest = junction("RestStop");
    const Vector3 rs = layout_.sideRoadStart(*rest), rdir = L::sideRoadDir(*rest);
    // Fixed in size and place, on the side of the rest stop that the street loop above left open.
    Building shop;
    shop.size = {12, 5, 16};
    shop.ground = rs + rdir * (rest->length - 20.0f) + Vector3{rdir.z, 0, -rdir.x} * 16.0f;
    shop.ground.y = L::sideRoadY(*rest);
    shop.baseY = shop.ground.y - 1.0f;
    shop.yaw = std::atan2(rdir.x, rdir.z) * 180.0f / kPi;
    shop.facade = 3;
    shop.tint = {1, 0.95f, 0.85f, 1};
    buildings_.push_back(shop);
}

void HighwayBuilder::placeProps() {
    // A seed of its own, so changes to the buildings do not move the props.
    Rng rng(4201);
    // Road works on the northbound shoulder: a taper of cones and a barrel at each end.
    for (float z = -320.0f; z <= -200.0f; z += 8.0f) {
        // The line of cones moves out from 14.2 m to 15.4 m within 30 m. At z = -304 the curve
        // gives 0.55, so that cone stands at about 14.86 m.
        const float d = 14.2f + 1.2f * smoothstep(-320.0f, -290.0f, z);
        props_.push_back({"prop_cone", L::surface(z, d), L::heading(z), {0.42f, 0.75f, 0.42f}});
    }
    for (float z : {-326.0f, -194.0f})
        props_.push_back({"prop_barrel_orange", L::surface(z, 15.0f), L::heading(z), {0.6f, 0.9f, 0.6f}});

    // The stunt lot: cone gates in front of each ramp, barrels at the corners.
    const Vector3 lot = lotCentre();
    const auto* lj = junction("StuntLot");
    const Vector3 dir = L::sideRoadDir(*lj), across{dir.z, 0, -dir.x};
    const float lotYaw = std::atan2(dir.x, dir.z) * 180.0f / kPi;
    // Each row makes two gates, centred at -21 and 9 across the lot. The rows stand 8 m before the
    // ramps at s = -22, 0 and 22, whose table is in writeTemplate(), so moving a ramp means moving
    // its gate.
    for (float s : {-30.0f, -8.0f, 14.0f}) {
        for (float a : {-24.0f, -18.0f, 6.0f, 12.0f}) {
            // s runs along the lot and a across it, both from its centre. The height is then set
            // to the side road's level, at which lotSurface() lays the asphalt.
            Vector3 p = lot + dir * s + across * a;
            p.y = L::sideRoadY(*lj);
            props_.push_back({"prop_cone", p, lotYaw, {0.42f, 0.75f, 0.42f}});
        }
    }
    for (float s : {-46.0f, 46.0f})
        for (float a : {-32.0f, 32.0f}) {
            Vector3 p = lot + dir * s + across * a;
            p.y = L::sideRoadY(*lj);
            props_.push_back({"prop_barrel_red", p, rng.range(0, 360), {0.6f, 0.9f, 0.6f}});
        }

    // The farm yard: hay bales and crates.
    const auto* farm = junction("Farm");
    const Vector3 fs = layout_.sideRoadStart(*farm), fdir = L::sideRoadDir(*farm);
    const Vector3 facr{fdir.z, 0, -fdir.x};
    // Bales lie to the right of the road and crates to the left, from just before its end to some
    // way past it. Nothing is placed within 13 m of the centre line, so the way in stays free.
    for (int i = 0; i < 8; ++i) {
        Vector3 p = fs + fdir * (farm->length + rng.range(-6.0f, 22.0f)) + facr * rng.range(14.0f, 26.0f);
        p.y = L::sideRoadY(*farm);
        props_.push_back({"prop_haybale", p, rng.range(0, 360), {1.2f, 1.3f, 1.3f}});
    }
    for (int i = 0; i < 4; ++i) {
        Vector3 p = fs + fdir * (farm->length + rng.range(0.0f, 16.0f)) - facr * rng.range(13.0f, 20.0f);
        p.y = L::sideRoadY(*farm);
        props_.push_back({"prop_crate", p, rng.range(0, 360), {1, 1, 1}});
    }

    // The rest stop forecourt.
    const auto* rest = junction("RestStop");
    const Vector3 rs = layout_.sideRoadStart(*rest), rdir = L::sideRoadDir(*rest);
    const Vector3 racr{rdir.z, 0, -rdir.x};
    for (int i = 0; i < 3; ++i) {
        Vector3 p = rs + rdir * (rest->length - 30.0f + 3.0f * static_cast<float>(i)) + racr * 25.0f;
        p.y = L::sideRoadY(*rest);
        props_.push_back({"prop_crate", p, rng.range(0, 360), {1, 1, 1}});
        Vector3 q = rs + rdir * (rest->length - 8.0f + 1.6f * static_cast<float>(i)) + racr * 24.0f;
        q.y = L::sideRoadY(*rest);
        props_.push_back({"prop_barrel_blue", q, rng.range(0, 360), {0.6f, 0.9f, 0.6f}});
    }

    // Bins along the village and town streets.
    for (const auto& j : layout_.junctions()) {
        if (j.lot || std::string(j.name) == "Farm") continue;
        const Vector3 s0 = layout_.sideRoadStart(j), d = L::sideRoadDir(j);
        const Vector3 ac{d.z, 0, -d.x};
        // Bins stand 1.5 m outside the right-hand edge. A street of 140 m gets them at 40 and 85
        // m; the next would be at 130 m, where the loop stops.
        for (float s = 40.0f; s < j.length - 10.0f; s += 45.0f) {
            Vector3 p = s0 + d * s + ac * (j.width * 0.5f + 1.5f);
            p.y = L::sideRoadY(j);
            props_.push_back({"prop_bin", p, rng.range(0, 360), {0.65f, 1.0f, 0.65f}});
        }
    }
}

void HighwayBuilder::placeTrees() {
    // Trees start from a grid with one candidate in each 22 m cell, moved by up to 0.45 of a cell
    // each way. Along either axis, candidates of neighbouring cells therefore stay at least 2.2 m
    // apart.
    const float cell = 22.0f;
    const auto& lake = layout_.lake();
    Rng rng(5301);
    for (float z = L::kMinZ + cell * 0.5f; z < L::kMaxZ; z += cell) {
        for (int side = -1; side <= 1; side += 2) {
            for (float ad = 30.0f; ad < 270.0f; ad += cell) {
                // All the random values are drawn before the first test that can reject the tree.
                // A rejected tree thus uses up as many draws as an accepted one, and a moved
                // building or lake changes only the trees near it.
                const float jz = z + rng.range(-0.45f, 0.45f) * cell;
                const float jd = (ad + rng.range(-0.45f, 0.45f) * cell) * static_cast<float>(side);
                const float roll = rng.uniform();
                const int kind = rng.chance(0.55f) ? 0 : 1;
                const float height = rng.range(7.0f, 15.0f);
                const float tintRoll = rng.uniform();
                if (jz < L::kMinZ || jz > L::kMaxZ) continue;
                Vector3 w = L::surface(jz, jd);
                // Woods come in patches; open meadow between them.
                const float forest =
                    smoothstep(0.38f, 0.62f, Noise::fbm2(w.x / 220.0f, w.z / 220.0f, 3, 33u));
                // In full woodland a cell holds a tree with a chance of 0.5 within 110 m of the
                // road and 0.65 beyond. Where forest is 0 the chance is 0.05, which leaves single
                // trees in the meadows.
                const float p = (std::abs(jd) < 110.0f ? 0.45f : 0.6f) * forest + 0.05f;
                if (roll > p) continue;
                // The value grows towards the water: terrainChunk() starts its sand at -14, and
                // trees stop at -12.
                if (layout_.lakeDepthDistance(jz, jd) > -12.0f) continue;
                if (layout_.padWeight(w) > 0.02f) continue;
                bool blocked = false;
                // Heights are zeroed so that only ground distance counts. Three quarters of the
                // longer side covers a building's half diagonal, at most 0.71 of it, at any yaw,
                // and 4 m are added for the branches. A store of 20 by 40 m keeps trees 34 m from
                // its centre.
                for (const auto& b : buildings_)
                    if (Vector3::distance(Vector3{w.x, 0, w.z}, Vector3{b.ground.x, 0, b.ground.z}) <
                        std::max(b.size.x, b.size.z) * 0.75f + 4.0f)
                        blocked = true;
                if (blocked) continue;
                // The tests so far needed only x and z; from here the tree stands on the terrain
                // and no longer at road height.
                w.y = layout_.terrainHeight(jz, jd);
                // Also drops trees on low ground near the water level, but only along the lake's
                // stretch of road, so that hollows elsewhere can hold trees.
                if (w.y < lake.waterY + 0.5f && std::abs(jz - lake.zc) < lake.rz + 60.0f) continue;
                const Color leafA = kind == 0 ? Color{0.16f, 0.34f, 0.17f, 1} : Color{0.3f, 0.5f, 0.18f, 1};
                const Color leafB = kind == 0 ? Color{0.22f, 0.4f, 0.2f, 1} : Color{0.45f, 0.55f, 0.2f, 1};
                trees_.push_back({w, kind, height, lerpColor(leafA, leafB, tintRoll)});
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Lanes

void HighwayBuilder::buildLanes() {
    const int hw = lanes_.addRoad("Highway", 65.0f);
    // The order matters: nb() and sb() below rely on lanes being numbered as they are added, the
    // side 1 lanes first and from the inside out.
    for (int side = 1; side >= -1; side -= 2)
        for (int i = 0; i < L::kLanesEachWay; ++i) {
            std::vector<Vector3> pts;
            const float d = L::laneCentre(i, side);
            for (int k = 0;; ++k) {
                // Points run in the direction of travel, so one side counts up from the south end
                // and the other down from the north end. The last point is set exactly on the end,
                // and no second one lands there when the length divides by 10.
                float z = side > 0 ? L::kSouthEnd + 10.0f * static_cast<float>(k)
                                   : L::kNorthEnd - 10.0f * static_cast<float>(k);
                const bool last = side > 0 ? z >= L::kNorthEnd : z <= L::kSouthEnd;
                if (last) z = side > 0 ? L::kNorthEnd : L::kSouthEnd;
                pts.push_back(L::surface(z, d));
                if (last) break;
            }
            lanes_.addLane(hw, side, L::kLaneWidth, std::move(pts));
        }
    // Lanes 0-2 run north (inner to outer), 3-5 south (inner to outer).
    auto nb = [](int i) { return i; };
    // The 3 stands for the number of lanes each way and has to change with kLanesEachWay.
    auto sb = [](int i) { return 3 + i; };

    for (const auto& j : layout_.junctions()) {
        const Vector3 start = layout_.sideRoadStart(j), dir = L::sideRoadDir(j);
        const Vector3 across{dir.z, 0, -dir.x}; // right of outbound travel
        const int road = lanes_.addRoad(std::string("SideRoad") + j.name, 30.0f);
        std::vector<Vector3> out, in;
        // Both lanes are first built outwards from the highway, half a lane width of 1.75 m to
        // either side of the middle. A road of 100 m gets points at 0, 8 and so on up to 96, and
        // then at 100.
        for (float s = 0;; s += 8.0f) {
            const bool last = s >= j.length;
            const float ss = last ? j.length : s;
            Vector3 c = start + dir * ss;
            c.y = L::sideRoadY(j);
            out.push_back(c + across * 1.75f);
            in.push_back(c - across * 1.75f);
            if (last) break;
        }
        if (!j.lot) {
            // Round the turning circle at the end, anticlockwise seen from above.
            const Vector3 hub = start + dir * (j.length + 9.0f);
            std::vector<Vector3> loop;
            for (int k = 0; k <= 10; ++k) {
                // Starts at -90 degrees, the point of the circle nearest the road, and turns
                // through 324 degrees in ten steps. It ends at 234 degrees, left of the road's
                // middle and close to where the inbound lane begins.
                const float a = -kPi * 0.5f + 2.0f * kPi * 0.9f * static_cast<float>(k) / 10.0f;
                Vector3 p = hub + (across * std::cos(a) + dir * std::sin(a)) * 7.0f;
                p.y = L::sideRoadY(j);
                loop.push_back(p);
            }
            out.insert(out.end(), loop.begin(), loop.end());
        }
        // From here the inbound lane runs towards the highway, so its point 0 is at the far end
        // and its last point at the junction. The links below depend on that.
        std::reverse(in.begin(), in.end());
        const int lo = lanes_.addLane(road, 1, 3.5f, std::move(out));
        const int li = lanes_.addLane(road, -1, 3.5f, std::move(in));
        const int uj = lanes_.addJoint("uturn", start + dir * j.length);
        // Both point lists were moved into the network, so the number of points is read back from
        // there.
        lanes_.link(uj, {road, lo, static_cast<int>(lanes_.lane(road, lo).points.size()) - 1}, {road, li, 0});

        const int jt = lanes_.addJoint("junction", L::surface(j.z, 0));
        const int outStart = 0;
        const int inEnd = static_cast<int>(lanes_.lane(road, li).points.size()) - 1;
        // These pick the point where a link leaves or enters a highway lane. Callers pass a z 12 m
        // short of the junction to leave and 12 m past it to enter, as seen by the traffic: j.z -
        // 12 and then j.z + 12 going north, the other way round going south.
        auto before = [&](int laneId, float z) {
            return LaneNetwork::pointBefore(lanes_.lane(hw, laneId), L::surface(z, 0));
        };
        auto after = [&](int laneId, float z) {
            return LaneNetwork::pointAfter(lanes_.lane(hw, laneId), L::surface(z, 0));
        };
        if (j.side > 0) {
            // East road: right turns from and onto the northbound outer lane, left turns across the median
            // from and onto the southbound inner lane.
            lanes_.link(jt, {hw, nb(2), before(nb(2), j.z - 12)}, {road, lo, outStart});
            lanes_.link(jt, {road, li, inEnd}, {hw, nb(2), after(nb(2), j.z + 12)});
            lanes_.link(jt, {hw, sb(0), before(sb(0), j.z + 12)}, {road, lo, outStart});
            lanes_.link(jt, {road, li, inEnd}, {hw, sb(0), after(sb(0), j.z - 12)});
        } else {
            // The mirror image for a west road: the lane next to it is the outer southbound one,
            // and the turns across the median use the inner northbound lane.
            lanes_.link(jt, {hw, sb(2), before(sb(2), j.z + 12)}, {road, lo, outStart});
            lanes_.link(jt, {road, li, inEnd}, {hw, sb(2), after(sb(2), j.z - 12)});
            lanes_.link(jt, {hw, nb(0), before(nb(0), j.z - 12)}, {road, lo, outStart});
            lanes_.link(jt, {road, li, inEnd}, {hw, nb(0), after(nb(0), j.z + 12)});
        }
    }
    // The strip's ends join: each lane carries on from its last point at its own first point.
    const int north = lanes_.addJoint("wrap", L::centre(L::kNorthEnd));
    const int south = lanes_.addJoint("wrap", L::centre(L::kSouthEnd));
    for (int i = 0; i < L::kLanesEachWay; ++i) {
        const int n = static_cast<int>(lanes_.lane(hw, nb(i)).points.size()) - 1;
        lanes_.link(north, {hw, nb(i), n}, {hw, nb(i), 0});
        const int s = static_cast<int>(lanes_.lane(hw, sb(i)).points.size()) - 1;
        lanes_.link(south, {hw, sb(i), s}, {hw, sb(i), 0});
    }
    lanes_.wrap = {{"minZ", L::kSouthEnd},
                   {"maxZ", L::kNorthEnd},
                   {"pastMax", {L::kWrapShiftX, -L::kWrapDrop}},
                   {"pastMin", {-L::kWrapShiftX, 0.9}}};
}

// ---------------------------------------------------------------------------------------------------
// Chunk meshes

MeshBuilder HighwayBuilder::roadChunk(const Chunk& c) const {
    // 0 carriageways (lane markings in the texture), 1 median and kerbs, 2 gravel verge.
    MeshBuilder m(3);
    // barrierChunk() uses the same 5 m rows for its visible parts, so barriers and road bend at
    // the same places, apart from extra rows at the ends of gaps.
    const auto zs = rowsBetween(c.z0, c.z1, 5.0f);
    const float span = L::kAsphaltEdge - L::kMedianHalf;
    auto roadUv = [span](float z, float d, float) {
        // u runs from 0 at the median to 1 at the outer edge on both sides, because d is taken
        // without its sign, so the lane markings are mirrored. v repeats every 12 m and is counted
        // from kSouthEnd, so markings run on across chunk borders.
        return Vector2{(std::abs(d) - L::kMedianHalf) / span, (z - L::kSouthEnd) / 12.0f};
    };
    auto metres = [](float scale) {
        // Adding y gives upright faces a texture direction too: on a kerb d stays the same and
        // only y changes.
        return [scale](float z, float d, float y) { return Vector2{(d + y) / scale, z / scale}; };
    };
    strip(m, 0, zs, c.origin, L::kMedianHalf, 0, L::kAsphaltEdge, 0, Facing::Up, roadUv);
    strip(m, 0, zs, c.origin, -L::kAsphaltEdge, 0, -L::kMedianHalf, 0, Facing::Up, roadUv);
    strip(m, 1, zs, c.origin, -L::kMedianHalf, 0, L::kMedianHalf, 0, Facing::Up, metres(3));
    const float vy = -L::kVergeDrop;
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        const Facing out = side > 0 ? Facing::Right : Facing::Left;
        // From the asphalt edge outwards come the kerb face down to the verge, the level gravel,
        // and a slope that drops 0.8 m within 0.3 m, so that the verge does not end in a bare
        // edge.
        strip(m, 1, zs, c.origin, s * L::kAsphaltEdge, 0, s * L::kAsphaltEdge, vy, out, metres(1));
        strip(m, 2, zs, c.origin, s * L::kAsphaltEdge, vy, s * L::kVergeEdge, vy, Facing::Up, metres(2));
        strip(m, 2, zs, c.origin, s * L::kVergeEdge, vy, s * (L::kVergeEdge + 0.3f), vy - 0.8f, out,
              metres(2));
    }
    return m;
}

MeshBuilder HighwayBuilder::barrierChunk(const Chunk& c, bool collision) const {
    // 0 concrete median barrier, 1 steel guard rails and posts.
    MeshBuilder m(2);
    const std::vector<Vector2> jersey = {{-0.3f, 0},     {-0.22f, 0.28f}, {-0.09f, 0.85f},
                                         {0.09f, 0.85f}, {0.22f, 0.28f},  {0.3f, 0}};
    // The collision shapes are plain boxes up to 1 m, higher than what is seen. The rail's box
    // starts at the verge and not at the beam's underside of 0.45 m, so nothing can slip beneath
    // the beam.
    const std::vector<Vector2> medianBox = {{-0.3f, 0}, {-0.3f, 1.0f}, {0.3f, 1.0f}, {0.3f, 0}};
    const float vy = -L::kVergeDrop;
    const std::vector<Vector2> beam = {{-0.06f, 0.45f}, {-0.06f, 0.8f}, {0.06f, 0.8f}, {0.06f, 0.45f}};
    const std::vector<Vector2> railBox = {{-0.15f, vy}, {-0.15f, 1.0f}, {0.15f, 1.0f}, {0.15f, vy}};
    const Color concrete{0.86f, 0.85f, 0.82f, 1}, steel{0.72f, 0.74f, 0.76f, 1};
    for (auto& run : openRuns(c.z0, c.z1, gaps(0)))
        extrude(m, 0, run.first, run.second, 0, collision ? medianBox : jersey, c.origin, concrete,
                collision ? 25.0f : 5.0f);
    for (int side = -1; side <= 1; side += 2) {
        const float d = L::kRailD * static_cast<float>(side);
        for (auto& run : openRuns(c.z0, c.z1, gaps(side))) {
            extrude(m, 1, run.first, run.second, d, collision ? railBox : beam, c.origin, steel,
                    collision ? 25.0f : 5.0f);
            if (collision) continue;
            // Posts stand at multiples of 6 m along the whole road, not counted from the run's
            // start, so their spacing carries on across chunks: a run from -10 has its first post
            // at -6.
            for (float z = std::ceil(run.first / 6.0f) * 6.0f; z <= run.second; z += 6.0f) {
                // The box is placed by its centre, so 0.4 m above the verge makes a post of 0.8 m
                // stand on it.
                const Vector3 p = L::surface(z, d) + Vector3{0, vy + 0.4f, 0} - c.origin;
                m.box(1, p, {0.1f, 0.8f, 0.14f}, Quaternion::euler(0, L::heading(z), 0), steel * 0.85f);
            }
        }
    }
    return m;
}

MeshBuilder HighwayBuilder::terrainChunk(const Chunk& c) const {
    MeshBuilder m(1);
    // Columns are close together near the road and wider further out: the four given ones, then 8
    // m steps to 126, 12 m steps to 270 and 15 m steps to 525. That makes 45 columns on each side.
    std::vector<float> ds{18, 21, 25, 30};
    while (ds.back() < 126)
        ds.push_back(ds.back() + 8);
    while (ds.back() < 266)
        ds.push_back(ds.back() + 12);
    while (ds.back() < 520)
        ds.push_back(ds.back() + 15);
    const auto zs = rowsBetween(c.z0, c.z1, 10.0f);
    const auto& lake = layout_.lake();
    auto pointAt = [&](float z, float d) {
        Vector3 p = L::surface(z, d);
        p.y = layout_.terrainHeight(z, d);
        return p;
    };
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        // Taken anew for each side, because the second side's vertices follow those of the first.
        const int first = static_cast<int>(m.vertexCount());
        for (float z : zs)
            for (float ad : ds) {
                const float d = ad * s;
                const Vector3 p = pointAt(z, d);
                // Normals from the height function itself, so neighbouring chunks shade alike.
                const Vector3 pz = pointAt(z + 1, d) - pointAt(z - 1, d);
                const Vector3 pd = pointAt(z, d + 1) - pointAt(z, d - 1);
                // The slopes along and across the road are measured over 2 m around the point. The
                // flip below keeps the normal upward.
                Vector3 n = Vector3::cross(pz, pd).normalized();
                if (n.y < 0) n = -n;
                Color col = grassColor(p);
                // Bare ground starts to show where the slope passes about 26 degrees (n.y below
                // 0.9) and takes over at about 41 degrees (n.y 0.75). The blends that follow lie
                // over this one, so their order matters: sand, then the lake bed, then distance.
                col = lerpColor(col, {0.47f, 0.44f, 0.38f, 1}, smoothstep(0.9f, 0.75f, n.y));
                const float shore = layout_.lakeDepthDistance(z, d);
                // Sand needs both nearness to the lake and low ground, so a steep bank above the
                // water keeps its grass.
                if (shore > -14.0f && p.y < lake.waterY + 1.0f)
                    col = lerpColor(col, {0.8f, 0.74f, 0.54f, 1}, smoothstep(-14.0f, -6.0f, shore));
                if (p.y < lake.waterY) col = lerpColor(col, {0.42f, 0.4f, 0.3f, 1}, 0.7f);
                // Far hills fade towards the sky colour, which reads as distance without fog.
                col = lerpColor(col, {0.6f, 0.69f, 0.76f, 1}, smoothstep(260.0f, 520.0f, ad) * 0.5f);
                // The texture position comes from the world position, before the origin is taken
                // off, so the pattern does not jump between chunks.
                m.vertex(p - c.origin, n, {p.x / 6.0f, p.z / 6.0f}, col);
            }
        const int cols = static_cast<int>(ds.size());
        for (size_t r = 0; r + 1 < zs.size(); ++r)
            for (int k = 0; k + 1 < cols; ++k) {
                // Vertices lie row by row with cols to a row. With 45 columns, row 2 and column 3
                // give first + 93, and the quad joins 93, 94, 139 and 138.
                const int a = first + static_cast<int>(r) * cols + k;
                m.quadFacing(0, a, a + 1, a + cols + 1, a + cols, kUp);
            }
    }
    return m;
}

MeshBuilder HighwayBuilder::treeChunk(const Chunk& c, bool collision) const {
    MeshBuilder m(collision ? 1 : 2);
    for (const Tree& t : trees_) {
        const float z = L::toRoad(t.position).x;
        // The range includes its start but not its end, so a tree on the border of two chunks is
        // built once.
        if (z < c.z0 || z >= c.z1) continue;
        if (collision) {
            // Only a trunk 0.6 m wide and 4 m high stops a car; the crown has no collision.
            m.box(0, t.position - c.origin + Vector3{0, 2.0f, 0}, {0.6f, 4.0f, 0.6f}, Quaternion::identity());
            continue;
        }
        // The turn comes from the position and not from a generator, so it does not depend on
        // which other trees the chunk holds.
        const float yaw = hash01(t.position, 7u) * 360.0f;
        m.append(PropMeshes::tree(t.kind, t.height, t.leaf), t.position - c.origin,
                 Quaternion::euler(0, yaw, 0));
    }
    return m;
}

MeshBuilder HighwayBuilder::buildingChunk(const Chunk& c) const {
    // Five sub-meshes to match the material list in writeTemplate(): four facades and the roof.
    MeshBuilder m(5);
    // A seed for each chunk, so extra buildings in one chunk do not change the look of those in
    // others.
    Rng rng(6000 + static_cast<uint64_t>(c.index));
    for (const Building& b : buildings_) {
        const float z = L::toRoad(b.ground).x;
        if (z < c.z0 || z >= c.z1) continue;
        Vector3 g = b.ground - c.origin;
        PropMeshes::building(m, g, b.baseY - c.origin.y, b.size, b.yaw, b.facade, 4, b.tint, rng);
    }
    return m;
}

MeshBuilder HighwayBuilder::furnitureChunk(const Chunk& c) const {
    // 0 painted metal (vertex colours), 1 gantry sign faces, 2 and 3 the two billboard pictures.
    MeshBuilder m(4);
    const auto median = gaps(0);
    const MeshBuilder lamp = PropMeshes::lampPost(9.0f, true);
    for (float z = std::ceil(c.z0 / 60.0f) * 60.0f; z < c.z1; z += 60.0f) {
        // Lamps stand on the median barrier, so none is placed where it opens for a junction. The
        // 0.85 m in the call below is the top of the visible barrier profile.
        if (inGaps(z, median)) continue;
        m.append(lamp, L::surface(z, 0) + Vector3{0, 0.85f, 0} - c.origin,
                 Quaternion::euler(0, L::heading(z), 0));
    }
    const Color green{0.1f, 0.42f, 0.22f, 1}, steel{0.6f, 0.62f, 0.65f, 1};
    for (float z : {-2150.0f, -450.0f, 620.0f}) {
        if (z < c.z0 || z >= c.z1) continue;
        const Quaternion q = Quaternion::euler(0, L::heading(z), 0);
        const Vector3 t = L::tangent(z);
        for (int side = -1; side <= 1; side += 2)
            m.box(0, L::surface(z, 17.5f * static_cast<float>(side)) + Vector3{0, 3.6f, 0} - c.origin,
                  {0.5f, 7.4f, 0.5f}, q, steel);
        m.box(0, L::surface(z, 0) + Vector3{0, 7.0f, 0} - c.origin, {35.5f, 1.0f, 0.8f}, q, steel);
        for (int side = -1; side <= 1; side += 2) {
            const float s = static_cast<float>(side);
            // Each board faces the traffic coming towards it.
            const Vector3 face = t * -s;
            // Half a metre puts the board right against the front of the beam: 0.4 m is half the
            // beam's depth and 0.1 m half the board's.
            const Vector3 centre = L::surface(z, 8.0f * s) + Vector3{0, 7.8f, 0} - c.origin + face * 0.5f;
            m.box(0, centre, {9.0f, 3.2f, 0.2f}, q, green);
            const Vector3 up{0, 1.5f, 0};
            // The picture lies 1 cm in front of the board's surface, since two faces in the same
            // plane would flicker. At 8.8 by 3 m it leaves a green border of 0.1 m.
            const Vector3 f = centre + face * 0.11f;
            // The picture reads left to right for someone looking at the board's front.
            const Vector3 viewerRight = Vector3::cross(kUp, -face).normalized() * 4.4f;
            m.flatQuad(1, f - viewerRight - up, f - viewerRight + up, f + viewerRight + up,
                       f + viewerRight - up, face, {0, 0}, {0, 1}, {1, 1}, {1, 0});
        }
    }
    const struct {
        float z;
        int side;
        int picture;
    } boards[] = {{-2000, -1, 2}, {-820, 1, 3}, {150, -1, 3}, {520, 1, 2}, {1020, -1, 2}};
    // picture is the sub-mesh number itself, 2 or 3, and so also picks the third or fourth
    // material in writeTemplate().
    for (auto& b : boards) {
        if (b.z < c.z0 || b.z >= c.z1) continue;
        const float s = static_cast<float>(b.side);
        const Vector3 base = L::surface(b.z, 34.0f * s);
        // So far from the road the ground can differ from the road's height, so legs and board are
        // set from the terrain.
        const float ground = layout_.terrainHeight(b.z, 34.0f * s);
        // Angled a little towards the northbound (east side) or southbound traffic.
        const Vector3 face = (L::tangent(b.z) * -s + L::right(b.z) * -s * 0.5f).normalized();
        const Quaternion q = Quaternion::lookRotation(face);
        const Vector3 side = Vector3::cross(kUp, face).normalized();
        for (int leg = -1; leg <= 1; leg += 2) {
            const Vector3 p = base + side * (4.0f * static_cast<float>(leg));
            // Each leg runs from 1 m below the ground at the board's middle to 7 m above it. The
            // upper end overlaps the board, which starts at 5.8 m, and the lower end allows for
            // sloping ground.
            m.box(0, Vector3{p.x, ground + 3.0f, p.z} - c.origin, {0.4f, 8.0f, 0.4f}, q, steel);
        }
        const Vector3 centre = Vector3{base.x, ground + 8.5f, base.z} - c.origin;
        m.box(0, centre, {12.4f, 5.4f, 0.3f}, q, {0.2f, 0.2f, 0.22f, 1});
        // l points to the left of someone looking at the front, so the corners at f - l are on the
        // viewer's right and get u = 1. Swapping the texture coordinates would mirror the picture.
        const Vector3 f = centre + face * 0.16f, up{0, 2.5f, 0}, l = side * 6.0f;
        m.flatQuad(b.picture, f - l - up, f - l + up, f + l + up, f + l - up, face, {1, 0}, {1, 1}, {0, 1},
                   {0, 0});
    }
    return m;
}

MeshBuilder HighwayBuilder::sideRoad(const HighwayLayout::Junction& j, Vector3 origin) const {
    // 0 street surface, 1 gravel skirts, 2 plain asphalt turning circle.
    MeshBuilder m(3);
    const Vector3 start = layout_.sideRoadStart(j), dir = L::sideRoadDir(j);
    const Vector3 across{dir.z, 0, -dir.x};
    const float hw = j.width * 0.5f, y = L::sideRoadY(j);
    // Where the side road meets the highway it takes the highway's own height, then levels out.
    auto edgeY = [&](float lat, float s) {
        // Each edge takes the highway's height at its own spot, so the mouth of the road follows
        // the highway's slope. With the highway at 2 m and the side road at 3 m, an edge is at 2.5
        // m after 5 m and level from 10 m on.
        const Vector3 p = start + across * lat;
        const float hy = L::centre(L::toRoad(p).x).y;
        return hy + (y - hy) * smoothstep(0.0f, 10.0f, s);
    };
    int prevL = -1, prevR = -1;
    for (float s = 0;; s += 5.0f) {
        // The last row is set on the road's exact length, so the final quad may be shorter than 5
        // m.
        const bool last = s >= j.length;
        const float ss = last ? j.length : s;
        Vector3 lp = start + dir * ss - across * hw, rp = start + dir * ss + across * hw;
        lp.y = edgeY(-hw, ss);
        rp.y = edgeY(hw, ss);
        const int il = m.vertex(lp - origin, kUp, {0, ss / 12.0f});
        const int ir = m.vertex(rp - origin, kUp, {1, ss / 12.0f});
        if (prevL >= 0) m.quadFacing(0, prevL, il, ir, prevR, kUp);
        prevL = il;
        prevR = ir;
        if (last) break;
    }
    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        const Vector3 a = start + across * (hw * s), b = start + dir * j.length + across * (hw * s);
        const Vector3 a2 = a + across * (0.4f * s), b2 = b + across * (0.4f * s);
        m.flatQuad(1, Vector3{a.x, y, a.z} - origin, Vector3{b.x, y, b.z} - origin,
                   Vector3{b2.x, y - 0.7f, b2.z} - origin, Vector3{a2.x, y - 0.7f, a2.z} - origin, across * s,
                   {0, 0}, {j.length / 2, 0}, {j.length / 2, 0.3f}, {0, 0.3f});
    }
    if (!j.lot) {
        // The circle's radius of 13 m is more than the 9 m to its hub, so it covers the last 4 m
        // of the street. It is laid 1 cm higher to keep the two surfaces from flickering.
        const Vector3 hub = start + dir * (j.length + 9.0f);
        const float radius = 13.0f;
        const int centre = m.vertex(Vector3{hub.x, y + 0.01f, hub.z} - origin, kUp, {hub.x / 10, hub.z / 10});
        const int ring = static_cast<int>(m.vertexCount());
        const int segs = 28;
        for (int k = 0; k < segs; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / segs;
            const Vector3 p = hub + (across * std::cos(a) + dir * std::sin(a)) * radius;
            m.vertex(Vector3{p.x, y + 0.01f, p.z} - origin, kUp, {p.x / 10, p.z / 10});
        }
        // The remainder joins the last wedge to the first ring vertex and closes the circle.
        for (int k = 0; k < segs; ++k)
            m.triangleFacing(2, centre, ring + k, ring + (k + 1) % segs, kUp);
        for (int k = 0; k < segs; ++k) {
            const float a0 = 2 * kPi * static_cast<float>(k) / segs,
                        a1 = 2 * kPi * static_cast<float>(k + 1) / segs;
            const Vector3 o0 = across * std::cos(a0) + dir * std::sin(a0),
                          o1 = across * std::cos(a1) + dir * std::sin(a1);
            const Vector3 p0 = hub + o0 * radius, p1 = hub + o1 * radius;
            const Vector3 q0 = hub + o0 * (radius + 0.4f), q1 = hub + o1 * (radius + 0.4f);
            m.flatQuad(1, Vector3{p0.x, y + 0.01f, p0.z} - origin, Vector3{p1.x, y + 0.01f, p1.z} - origin,
                       Vector3{q1.x, y - 0.7f, q1.z} - origin, Vector3{q0.x, y - 0.7f, q0.z} - origin,
                       (o0 + o1).normalized(), {0, 0}, {1, 0}, {1, 0.3f}, {0, 0.3f});
        }
    }
    return m;
}

MeshBuilder HighwayBuilder::lotSurface(Vector3 origin) const {
    // 0 lot asphalt with painted bays, 1 skirts.
    MeshBuilder m(2);
    const auto* j = junction("StuntLot");
    const Vector3 dir = L::sideRoadDir(*j), across{dir.z, 0, -dir.x};
    const Vector3 c = lotCentre();
    const float y = L::sideRoadY(*j);
    // Half length and half width. hl has to match the 50 m in lotCentre(), or the lot would part
    // from its road or overlap it.
    const float hl = 50.0f, hw = 35.0f;
    const int n = 5;
    std::vector<int> ids;
    for (int a = 0; a <= n; ++a)
        for (int b = 0; b <= n; ++b) {
            const float s = -hl + 2 * hl * static_cast<float>(a) / n,
                        t = -hw + 2 * hw * static_cast<float>(b) / n;
            const Vector3 p = c + dir * s + across * t;
            ids.push_back(m.vertex(Vector3{p.x, y, p.z} - origin, kUp, {(t + hw) / 10.0f, (s + hl) / 10.0f}));
        }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            // There are n + 1 = 6 vertices to a row. For a = 1 and b = 2 the quad uses 8, 9, 15
            // and 14.
            const int i = a * (n + 1) + b;
            m.quadFacing(0, ids[static_cast<size_t>(i)], ids[static_cast<size_t>(i + 1)],
                         ids[static_cast<size_t>(i + n + 2)], ids[static_cast<size_t>(i + n + 1)], kUp);
        }
    const Vector3 corners[4] = {c - dir * hl - across * hw, c + dir * hl - across * hw,
                                c + dir * hl + across * hw, c - dir * hl + across * hw};
    for (int k = 0; k < 4; ++k) {
        if (k == 3) continue; // the near edge meets the side road
        const Vector3 a = corners[k], b = corners[(k + 1) % 4];
        // The direction from the lot's centre to the middle of the edge, so the skirt leans
        // outwards on each of the three sides.
        const Vector3 out = Vector3{(a + b).x * 0.5f - c.x, 0, (a + b).z * 0.5f - c.z}.normalized();
        m.flatQuad(1, Vector3{a.x, y, a.z} - origin, Vector3{b.x, y, b.z} - origin,
                   Vector3{b.x, y - 0.7f, b.z} - origin + out * 0.4f,
                   Vector3{a.x, y - 0.7f, a.z} - origin + out * 0.4f, out, {0, 0}, {1, 0}, {1, 0.3f},
                   {0, 0.3f});
    }
    return m;
}

MeshBuilder HighwayBuilder::lakeSurface(Vector3 origin) const {
    MeshBuilder m(1);
    const auto& l = layout_.lake();
    const int nz = 14, nd = 10;
    // The sheet is larger than the lake on each side, and terrain above the water level hides the
    // rest, so the shoreline is drawn by the ground and not by this mesh.
    const float z0 = l.zc - l.rz - 60.0f, z1 = l.zc + l.rz + 60.0f;
    const float d0 = L::kVergeEdge + 8.0f, d1 = l.dc + l.rd + 45.0f;
    const int first = static_cast<int>(m.vertexCount());
    for (int a = 0; a <= nz; ++a)
        for (int b = 0; b <= nd; ++b) {
            const float z = z0 + (z1 - z0) * static_cast<float>(a) / nz;
            const float d = d0 + (d1 - d0) * static_cast<float>(b) / nd;
            // surface() supplies only x and z here, so the sheet bends with the road while its
            // height stays level.
            Vector3 p = L::surface(z, d);
            p.y = l.waterY;
            m.vertex(p - origin, kUp, {p.x / 20.0f, p.z / 20.0f});
        }
    for (int a = 0; a < nz; ++a)
        for (int b = 0; b < nd; ++b) {
            const int i = first + a * (nd + 1) + b;
            m.quadFacing(0, i, i + 1, i + nd + 2, i + nd + 1, kUp);
        }
    return m;
}

// ---------------------------------------------------------------------------------------------------
// Output

void HighwayBuilder::build() {
    // Buildings come before trees, which keep clear of them, and the template is written once all
    // lists are filled. The lists and lanes are only ever added to, so a second call on the same
    // builder would place everything twice.
    placeBuildings();
    placeProps();
    placeTrees();
    buildLanes();
    writeTemplate();
    out_.writeText("lanes/map1.json", lanes_.dump());
}

void HighwayBuilder::writeTemplate() {
    SceneDoc doc;
    const int world = doc.add("World");
    const int chunks = doc.add("Chunks", world);
    // The order is the sub-mesh order of the mesh, as in the other material lists below, so a new
    // sub-mesh needs its material at the same position.
    const std::vector<std::string> facades = {"mat_facade1", "mat_facade2", "mat_facade3", "mat_facade4",
                                              "mat_roof"};
    for (const Chunk& c : chunks_) {
        const std::string k = twoDigits(c.index);
        // Sits at the chunk's origin, which each of its meshes has already taken off its vertices,
        // so the children need no position.
        const int g = doc.add("Chunk" + k, chunks, c.origin);
        const std::string road = "map1_road_" + k, terrain = "map1_terrain_" + k,
                          barrier = "map1_barrier_" + k, barrierCol = "map1_barriercol_" + k,
                          trees = "map1_trees_" + k, treesCol = "map1_treecol_" + k,
                          furniture = "map1_furniture_" + k, buildings = "map1_buildings_" + k;
        writeMesh(road, roadChunk(c));
        writeMesh(terrain, terrainChunk(c));
        writeMesh(barrier, barrierChunk(c, false));
        writeMesh(barrierCol, barrierChunk(c, true), false);
        int id = doc.add("Road", g);
        doc.setLayer(id, "Road");
        doc.addStatic(id, road, {"mat_highway", "mat_concrete", "mat_gravel"}, road, colliders_);
        id = doc.add("Terrain", g);
        doc.setLayer(id, "Terrain");
        doc.addStatic(id, terrain, {"mat_ground"}, terrain, colliders_);
        id = doc.add("Barriers", g);
        doc.setLayer(id, "Barrier");
        // The simplified barrier takes the place of the visible mesh for collision; road and
        // terrain use their own mesh for both.
        doc.addStatic(id, barrier, {"mat_concrete", "mat_metal"}, barrierCol, colliders_);
        const MeshBuilder treeMesh = treeChunk(c, false);
        // A chunk without trees gets neither files nor an object, and the same goes for furniture
        // and buildings below.
        if (!treeMesh.empty()) {
            writeMesh(trees, treeMesh, false);
            writeMesh(treesCol, treeChunk(c, true), false);
            id = doc.add("Trees", g);
            doc.addStatic(id, trees, {"mat_bark", "mat_leaves"}, treesCol, colliders_);
        }
        const MeshBuilder furn = furnitureChunk(c);
        if (!furn.empty()) {
            writeMesh(furniture, furn);
            id = doc.add("Furniture", g);
            doc.addStatic(id, furniture, {"mat_painted", "mat_sign", "mat_billboard1", "mat_billboard2"},
                          furniture, colliders_);
        }
        const MeshBuilder bm = buildingChunk(c);
        if (!bm.empty()) {
            writeMesh(buildings, bm);
            id = doc.add("Buildings", g);
            doc.setLayer(id, "Buildings");
            doc.addStatic(id, buildings, facades, buildings, colliders_);
        }
    }

    const int side = doc.add("SideRoads", world);
    for (const auto& j : layout_.junctions()) {
        // The one rounded origin goes both to the mesh and to the object, which keeps them in
        // line.
        const Vector3 origin = roundMm(layout_.sideRoadStart(j));
        std::string name = j.name;
        std::string lower = name;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        const std::string mesh = "map1_sideroad_" + lower;
        writeMesh(mesh, sideRoad(j, origin));
        const int id = doc.add(name + "Road", side, origin);
        doc.setLayer(id, "Road");
        doc.addStatic(id, mesh, {"mat_street", "mat_gravel", "mat_asphalt"}, mesh, colliders_);
    }

    // The stunt lot and its ramps.
    const Vector3 lot = roundMm(lotCentre());
    writeMesh("map1_lot", lotSurface(lot));
    const int lotId = doc.add("StuntLot", world, lot);
    doc.setLayer(lotId, "Road");
    doc.addStatic(lotId, "map1_lot", {"mat_lot", "mat_gravel"}, "map1_lot", colliders_);
    {
        const auto* j = junction("StuntLot");
        const Vector3 dir = L::sideRoadDir(*j), across{dir.z, 0, -dir.x};
        const Quaternion q = Quaternion::euler(0, std::atan2(dir.x, dir.z) * 180.0f / kPi, 0);
        MeshBuilder ramps(2);
        const struct {
            float s, a, length, width, height;
        } rs[] = {{-22, -21, 10, 5, 1.4f}, {0, 9, 14, 6, 2.6f}, {22, -21, 9, 4, 1.0f}, {28, 18, 12, 8, 3.6f}};
        for (auto& r : rs) {
            // Relative to the lot, because the ramps object is a child of it. The table gives the
            // distance along the lot and across it, then the ramp's length, width and height.
            const Vector3 p = dir * r.s + across * r.a;
            ramps.append(PropMeshes::ramp(r.length, r.width, r.height), p, q);
        }
        writeMesh("map1_ramps", ramps);
        const int id = doc.add("Ramps", lotId);
        doc.addStatic(id, "map1_ramps", {"mat_ramp", "mat_concrete"}, "map1_ramps", colliders_);
    }

    const Vector3 lakeOrigin = roundMm(L::surface(layout_.lake().zc, layout_.lake().dc));
    writeMesh("map1_lake", lakeSurface(lakeOrigin));
    const int lakeId = doc.add("Lake", world, lakeOrigin);
    doc.setLayer(lakeId, "Water");
    // The surface has no collider, so cars sink through it; scene() adds the trigger boxes for the
    // water.
    doc.addMesh(lakeId, "map1_lake", {"mat_water"});

    doc.addProps(world, props_, colliders_);
    out_.writeText("templates/world_map1.json", doc.dump());
}

SceneDoc HighwayBuilder::scene() const {
    SceneDoc doc;
    doc.add("World");
    // World has to be the first object added, since it is addressed here by the number 1.
    doc.object(1)["template"] = "world_map1";
    const int light = doc.add("Directional Light", 0, {0, 200, 0}, {48, -35, 0});
    doc.addComponent(light, "Light", {{"type", 1}, {"color", {1.0, 0.96, 0.88, 1.0}}, {"intensity", 1.15}});
    const int sky = doc.add("Sky", 0, {0, -5000, 0});
    doc.setLayer(sky, "Sky");
    doc.addMesh(sky, "sky_dome", {"mat_sky"});

    const int spawns = doc.add("SpawnPoints");
    const struct {
        float z;
        int side;
    } points[] = {{-2200, 1}, {-1600, 1}, {-1000, 1},  {-400, 1}, {150, 1},
                  {700, 1},   {1100, 1},  {-1800, -1}, {0, -1}};
    int k = 0;
    for (auto& p : points) {
        // Lane 1 is the middle one, and half a metre of height lets the car drop onto the road.
        // Cars on side -1 are turned by 180 degrees to face their traffic.
        const Vector3 at = L::surface(p.z, L::laneCentre(1, p.side)) + Vector3{0, 0.5f, 0};
        const float yaw = L::heading(p.z) + (p.side > 0 ? 0.0f : 180.0f);
        doc.add("Spawn" + std::to_string(k++), spawns, at, {0, yaw, 0});
    }

    const auto& lake = layout_.lake();
    // A box below the water line over the whole lake: a car that drops 0.3 m into the water is in.
    const float top = lake.waterY - 0.3f, bottom = lake.waterY - 8.0f;
    Vector3 c = L::surface(lake.zc, lake.dc);
    // The box is placed by its centre: from 0.3 m to 8 m below the water is 7.7 m high with its
    // middle 4.15 m down.
    c.y = (top + bottom) * 0.5f;
    const int water = doc.add("DeepWater", 0, c, {0, L::heading(lake.zc), 0});
    doc.setLayer(water, "Water");
    if (colliders_)
        doc.addComponent(water, "BoxCollider",
                         {{"isTrigger", true},
                          {"size", SceneDoc::vec({2 * lake.rd + 30, top - bottom, 2 * lake.rz + 40})}});
    // This box is shifted 20 m towards the road and made wider, so it begins 50 m before the
    // lake's near edge, where the deep water box begins 15 m before it. It reaches from 5 m below
    // the water to 15 m above.
    Vector3 sea = L::surface(lake.zc, lake.dc - 20);
    sea.y = lake.waterY + 5.0f;
    const int ambience = doc.add("SeaAmbience", 0, sea, {0, L::heading(lake.zc), 0});
    doc.setLayer(ambience, "Ignore Raycast");
    if (colliders_)
        doc.addComponent(
            ambience, "BoxCollider",
            {{"isTrigger", true}, {"size", SceneDoc::vec({2 * lake.rd + 60, 20, 2 * lake.rz + 80})}});
    doc.add("Drifting");
    // Places where the music button is offered (the music player reacts to colliders with this tag).
    const int music = doc.add("MusicZones");
    const struct {
        const char* name;
        Vector3 at;
    } zones[] = {{"RestStop", layout_.sideRoadStart(*junction("RestStop")) +
                                  L::sideRoadDir(*junction("RestStop")) * 90.0f},
                 {"Beach", L::surface(lake.zc, 26.0f)},
                 {"TownSquare", layout_.sideRoadStart(*junction("TownWest")) +
                                    L::sideRoadDir(*junction("TownWest")) * 110.0f}};
    for (auto& z : zones) {
        // The zone objects are added even with colliders switched off, and then carry only their
        // tag and layer.
        const int id = doc.add(z.name, music, z.at);
        doc.setTag(id, "checkMusic");
        doc.setLayer(id, "Ignore Raycast");
        if (colliders_)
            doc.addComponent(id, "BoxCollider", {{"isTrigger", true}, {"size", SceneDoc::vec({40, 10, 40})}});
    }
    return doc;
}

} // namespace contentgen
