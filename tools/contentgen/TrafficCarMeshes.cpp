/*
 * Turns the measurements of a car spec into triangle meshes: a body, its hazard lenses and a
 * wheel. The base is a closed side profile, a polygon whose x is the position along the car (z in
 * the mesh) and whose y is the height. The lower body is that polygon filled and extruded, while
 * bumpers, grille, lamps and lenses are placed by measuring where the same polygon lies at their
 * height, so a changed profile moves them along. Cabins, pickup bed and cargo box are added as
 * separate solids. Nothing is kept between calls, so the meshes can be built in any order.
 */
#include "tools/contentgen/TrafficCarMeshes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;
// Steps, not points: each wheel arch adds 11 points to the outline, the first and last of them at
// the height of the underside.
constexpr int kArchSteps = 10;
constexpr float kUv = 0.5f; // texture repeats every 2 m (the burnt body's char)

Color rgb(float r, float g, float b) {
    return {r, g, b, 1};
}

// Twice the signed area of triangle o, a, b: positive when it turns counter-clockwise, near zero
// when the three points lie on one line.
float cross2(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace formula, positive for a counter-clockwise polygon. Callers use only the sign, to learn
// which way round the outline runs.
float signedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}

// Needs a, b, c counter-clockwise, otherwise inner points give negative values. The small
// tolerance makes points on an edge count as inside, so an ear touching another corner is refused.
bool insideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    const float d1 = cross2(a, b, p), d2 = cross2(b, c, p), d3 = cross2(c, a, p);
    return d1 >= -1e-6f && d2 >= -1e-6f && d3 >= -1e-6f;
}

// Ear clipping of a simple polygon; triangles as index triples into p.
std::vector<int> triangulate(const std::vector<Vector2>& p) {
    std::vector<int> idx(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        idx[i] = static_cast<int>(i);
    // The ear test below takes a positive cross product as a convex corner, so the walk has to be
    // counter-clockwise. Only the index list is turned round; the returned indices still refer to
    // p in its given order.
    if (signedArea(p) < 0) std::reverse(idx.begin(), idx.end());
    std::vector<int> tris;
    // Each pass removes exactly one corner, with or without a triangle, so the loop ends. A
    // polygon of n corners gives at most n - 2 triangles.
    while (idx.size() > 3) {
        const size_t n = idx.size();
        size_t best = n;
        for (size_t i = 0; i < n && best == n; ++i) {
            const int ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
            const Vector2 a = p[static_cast<size_t>(ia)], b = p[static_cast<size_t>(ib)],
                          c = p[static_cast<size_t>(ic)];
            if (cross2(a, b, c) <= 1e-7f) continue; // reflex or flat corner
            bool empty = true;
            // A convex corner is an ear only if no other remaining corner lies in its triangle;
            // otherwise cutting it off would cover area outside the polygon, such as a wheel arch.
            for (int k : idx) {
                if (k == ia || k == ib || k == ic) continue;
                if (insideTriangle(p[static_cast<size_t>(k)], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (empty) best = i;
        }
        if (best == n) {
            // Only flat corners left (points on one line): drop the flattest, it adds no area.
            float flattest = std::numeric_limits<float>::max();
            for (size_t i = 0; i < n; ++i) {
                const float c = std::abs(cross2(p[static_cast<size_t>(idx[(i + n - 1) % n])],
                                                p[static_cast<size_t>(idx[i])],
                                                p[static_cast<size_t>(idx[(i + 1) % n])]));
                if (c < flattest) {
                    flattest = c;
                    best = i;
                }
            }
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(best));
            continue;
        }
        tris.push_back(idx[(best + n - 1) % n]);
        tris.push_back(idx[best]);
        tris.push_back(idx[(best + 1) % n]);
        idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(best));
    }
    // Input of fewer than three points falls through to here and yields no triangles.
    if (idx.size() == 3) tris.insert(tris.end(), idx.begin(), idx.end());
    return tris;
}

// Foremost (or rearmost) z where the profile's outline crosses height y; `fallback` when it never does.
float profileAt(const std::vector<Vector2>& p, float y, bool front, float fallback) {
    float best = fallback;
    bool found = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % p.size()];
        // Skips edges wholly above or below y. Level edges are skipped too, as they would divide
        // by zero; their ends are still found through the sloping edges that meet them, because
        // touching y counts as crossing.
        if ((a.y - y) * (b.y - y) > 0 || a.y == b.y) continue;
        // Linear interpolation along the edge: from (2.0, 0.4) to (2.2, 0.8) at y = 0.5 it gives
        // 2.0 + 0.2 * 0.1 / 0.4 = 2.05.
        const float z = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        best = !found ? z : front ? std::max(best, z) : std::min(best, z);
        found = true;
    }
    return best;
}

// The lower body: the side profile extruded across the full width, flat-shaded edge by edge.
void lowerBody(MeshBuilder& m, const TrafficCarSpec& s) {
    const std::vector<Vector2> p = TrafficCarMeshes::outline(s);
    const float hw = 0.5f * s.width;
    const std::vector<int> tris = triangulate(p);
    // Each side gets its own copy of the outline's vertices, since the two need opposite normals.
    // The triangulation is shared, and triangleFacing is given the normal to face.
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 n{side, 0, 0};
        // Taken before the vertices are added: the triangle indices count from the start of the
        // outline, not of the mesh.
        const int first = static_cast<int>(m.vertexCount());
        for (const Vector2& q : p)
            m.vertex({side * hw, q.y, q.x}, n, {q.x * kUv, q.y * kUv});
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            m.triangleFacing(TrafficCarMeshes::Paint, first + tris[t], first + tris[t + 1],
                             first + tris[t + 2], n);
    }
    // The outward side of an edge depends on the direction of travel. outline() goes up the tail,
    // forward over the top and back underneath, which is clockwise with z to the right.
    const bool clockwise = signedArea(p) < 0;
    // Distance travelled round the outline, used as the v coordinate so the texture runs on from
    // one strip to the next instead of restarting at each edge.
    float along = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % p.size()];
        const float dz = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dz * dz + dy * dy);
        // Coinciding points leave an edge without a direction, so no strip is made for it.
        if (len < 1e-5f) continue;
        // The edge turned by a quarter, with the edge's length rather than length 1. On a
        // clockwise outline a roof edge with dz = 1, dy = 0 gives (0, 1, 0), up, and a rising tail
        // edge gives (0, 0, -1), to the rear.
        const Vector3 out = clockwise ? Vector3{0, dz, -dy} : Vector3{0, -dz, dy};
        m.flatQuad(TrafficCarMeshes::Paint, {-hw, a.y, a.x}, {hw, a.y, a.x}, {hw, b.y, b.x}, {-hw, b.y, b.x},
                   out, {-hw * kUv, along * kUv}, {hw * kUv, along * kUv}, {hw * kUv, (along + len) * kUv},
                   {-hw * kUv, (along + len) * kUv});
        along += len;
    }
}

// Adds a tapered box with sides, roof and optional end faces, but no floor. Width and length may
// differ between bottom and top, which gives leaning windows and a sloping windscreen.
void cabin(MeshBuilder& m, const TrafficCarSpec::Cabin& c) {
    using Face = TrafficCarSpec::Face;
    // Maps a side (-1 or +1) and two fractions to a point on the side wall: s runs from rear (0)
    // to front (1), t from bottom (0) to top (1). Neighbouring panels ask for the same fractions,
    // so their corners meet without gaps.
    auto at = [&](float side, float s, float t) {
        const Vector3 bottom{side * c.halfWidthBottom, c.yBottom,
                             c.bottomRear + (c.bottomFront - c.bottomRear) * s};
        const Vector3 top{side * c.halfWidthTop, c.yTop, c.topRear + (c.topFront - c.topRear) * s};
        return bottom + (top - bottom) * t;
    };
    auto sideUv = [](Vector3 v) { return Vector2{v.z * kUv, v.y * kUv}; };
    auto faceUv = [](Vector3 v) { return Vector2{v.x * kUv, v.y * kUv}; };

    // Sides: pillars and windows across, glass below windowTop and paint above it.
    std::vector<float> cuts{0.0f};
    std::vector<bool> window;
    // windowBands holds start and end fractions in pairs, rising from rear to front. Bands 0.1,
    // 0.45, 0.5, 0.9 give cuts 0, 0.1, 0.45, 0.5, 0.9, 1 with glass in the second and fourth
    // panels. An odd last value is ignored.
    for (size_t i = 0; i + 1 < c.windowBands.size(); i += 2) {
        cuts.push_back(c.windowBands[i]);
        window.push_back(false);
        cuts.push_back(c.windowBands[i + 1]);
        window.push_back(true);
    }
    cuts.push_back(1.0f);
    window.push_back(false);
    std::vector<float> rows{0.0f};
    // With windowTop at 1 or more there is a single row, and the glass reaches the roof.
    if (c.windowTop < 1.0f) rows.push_back(c.windowTop);
    rows.push_back(1.0f);
    for (float side : {-1.0f, 1.0f})
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
            for (size_t r = 0; r + 1 < rows.size(); ++r) {
                const bool glass = window[i] && r == 0;
                const Vector3 a = at(side, cuts[i], rows[r]), b = at(side, cuts[i + 1], rows[r]),
                              d = at(side, cuts[i + 1], rows[r + 1]), e = at(side, cuts[i], rows[r + 1]);
                m.flatQuad(glass ? TrafficCarMeshes::Glass : TrafficCarMeshes::Paint, a, b, d, e,
                           {side, 0, 0}, sideUv(a), sideUv(b), sideUv(d), sideUv(e));
            }

    // The names read top or bottom, rear or front, left (-1) or right (+1): trl is top rear left.
    const Vector3 trl = at(-1, 0, 1), trr = at(1, 0, 1), tfl = at(-1, 1, 1), tfr = at(1, 1, 1);
    const Vector3 brl = at(-1, 0, 0), brr = at(1, 0, 0), bfl = at(-1, 1, 0), bfr = at(1, 1, 0);
    m.flatQuad(TrafficCarMeshes::Paint, trl, trr, tfr, tfl, Vector3::up(), {trl.x * kUv, trl.z * kUv},
               {trr.x * kUv, trr.z * kUv}, {tfr.x * kUv, tfr.z * kUv}, {tfl.x * kUv, tfl.z * kUv});
    // Face::None leaves the end open; any value other than None and Glass is painted.
    if (c.frontFace != Face::None)
        m.flatQuad(c.frontFace == Face::Glass ? TrafficCarMeshes::Glass : TrafficCarMeshes::Paint, bfl, bfr,
                   tfr, tfl, Vector3::forward(), faceUv(bfl), faceUv(bfr), faceUv(tfr), faceUv(tfl));
    if (c.rearFace != Face::None)
        m.flatQuad(c.rearFace == Face::Glass ? TrafficCarMeshes::Glass : TrafficCarMeshes::Paint, brl, brr,
                   trr, trl, Vector3::back(), faceUv(brl), faceUv(brr), faceUv(trr), faceUv(trl));
}

void box(MeshBuilder& m, int sub, Vector3 centre, Vector3 size, Color col = Color::white()) {
    m.box(sub, centre, size, Quaternion::identity(), col, 2.0f);
}

// A flat ring in the plane y = y0, facing up or down.
void annulus(MeshBuilder& m, int sub, float y0, float rIn, float rOut, int sides, bool up) {
    const Vector3 n = up ? Vector3::up() : Vector3::down();
    const int first = static_cast<int>(m.vertexCount());
    // One pair of vertices more than there are sides: the last pair repeats the first position, so
    // the quads below need no wrap-around of the index.
    for (int i = 0; i <= sides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float c = std::cos(a), s = std::sin(a);
        m.vertex({c * rIn, y0, s * rIn}, n, {c * rIn, s * rIn});
        m.vertex({c * rOut, y0, s * rOut}, n, {c * rOut, s * rOut});
    }
    for (int i = 0; i < sides; ++i) {
        const int a = first + 2 * i;
        m.quadFacing(sub, a, a + 1, a + 3, a + 2, n);
    }
}

} // namespace

// Needs a topLine that is not empty and runs from tail to nose, because its first and last points
// fix both ends of the body. tailBottom and noseBottom set the size of the slanted lower corners.
std::vector<Vector2> TrafficCarMeshes::outline(const TrafficCarSpec& s) {
    std::vector<Vector2> p;
    const float tail = s.topLine.front().x, nose = s.topLine.back().x;
    p.push_back({tail, s.clearance + s.tailBottom});
    p.insert(p.end(), s.topLine.begin(), s.topLine.end());
    p.push_back({nose, s.clearance + s.noseBottom});
    p.push_back({nose - s.noseBottom, s.clearance});
    // The underside from the nose back to the tail, arching over each axle that lies under this body
    // (a box truck's rear axle sits under its cargo box instead).
    const float r = archRadius(s), cy = s.wheelRadius;
    // The angle at which the arch circle meets the underside. With clearance 0.2, wheel radius 0.3
    // and r = 0.4 it is asin(-0.25), about -0.25 rad, so the arch sweeps a little more than half a
    // circle. The clamp keeps asin defined when the circle does not reach that height.
    const float a0 = std::asin(std::clamp((s.clearance - cy) / r, -1.0f, 1.0f));
    // The front axle comes first whichever way the spec names them, since the underside is walked
    // from nose to tail; the other order would make the outline cross itself.
    for (float axle : {std::max(s.frontAxle, s.rearAxle), std::min(s.frontAxle, s.rearAxle)}) {
        // An arch that would run into a slanted corner or past the body's end is left out, leaving
        // the underside straight there.
        if (axle - r <= tail + s.tailBottom || axle + r >= nose - s.noseBottom) continue;
        for (int k = 0; k <= kArchSteps; ++k) {
            const float a = a0 + (kPi - 2 * a0) * static_cast<float>(k) / kArchSteps;
            p.push_back({axle + r * std::cos(a), cy + r * std::sin(a)});
        }
    }
    p.push_back({tail + s.tailBottom, s.clearance});
    return p;
}

float TrafficCarMeshes::frontAt(const TrafficCarSpec& s, float y) {
    return profileAt(outline(s), y, true, s.topLine.back().x);
}

// The rearmost surface at height y. A cargo box hides the profile at every height, a bed only from
// its floor upwards; below that the profile itself counts.
float TrafficCarMeshes::rearAt(const TrafficCarSpec& s, float y) {
    if (s.cargo) return s.cargoMin.z;
    if (s.bed && y >= s.bedFloor) return s.bedRear;
    return profileAt(outline(s), y, false, s.topLine.front().x);
}

// Reads just the +x face of the cargo box, so the box has to be centred on x = 0 for the lamps on
// both sides to fit it.
float TrafficCarMeshes::rearHalfWidth(const TrafficCarSpec& s) {
    return s.cargo ? s.cargoMax.x : 0.5f * s.width;
}

MeshBuilder TrafficCarMeshes::body(const TrafficCarSpec& s) {
    // The fifth submesh exists only with a cargo box, so nothing may be added to Cargo outside the
    // branch for it.
    MeshBuilder m(s.cargo ? 5 : 4);
    const float hw = 0.5f * s.width;
    lowerBody(m, s);
    for (const auto& c : s.cabins)
        cabin(m, c);

    if (s.bed) {
        const float len = s.bedFront - s.bedRear, h = s.bedTop - s.bedFloor,
                    yMid = 0.5f * (s.bedTop + s.bedFloor);
        const float zMid = 0.5f * (s.bedFront + s.bedRear);
        // The walls are set inwards by half their thickness, so their outer faces are flush with
        // the body sides. The tailgate then fits between them, its outer face at bedRear, where
        // rearAt() places the tail lamps.
        for (float side : {-1.0f, 1.0f})
            box(m, Paint, {side * (hw - 0.5f * s.bedWall), yMid, zMid}, {s.bedWall, h, len});
        box(m, Paint, {0, yMid, s.bedRear + 0.5f * s.bedWall}, {s.width - 2 * s.bedWall, h, s.bedWall});
        // A dark liner on the bed floor.
        box(m, Trim, {0, s.bedFloor + 0.01f, zMid + 0.5f * s.bedWall},
            {s.width - 2 * s.bedWall, 0.02f, len - s.bedWall});
    }
    if (s.cargo) {
        const Vector3 size = s.cargoMax - s.cargoMin;
        box(m, Cargo, (s.cargoMin + s.cargoMax) * 0.5f, size);
        // Chassis rails from under the cab to the tail, and the rear door seam.
        const float railTop = s.cargoMin.y, railBottom = s.clearance + 0.05f;
        // The rails begin 0.1 m ahead of the box's rear and reach 0.2 m past the cab's tail, so
        // they overlap the cab and leave no visible gap.
        const float railRear = s.cargoMin.z + 0.1f, railFront = s.topLine.front().x + 0.2f;
        for (float side : {-1.0f, 1.0f})
            box(m, Trim, {side * 0.45f, 0.5f * (railTop + railBottom), 0.5f * (railRear + railFront)},
                {0.16f, railTop - railBottom, railFront - railRear});
        // The strip stands 2.5 cm out of the rear face and sinks 0.5 cm into it, which avoids two
        // surfaces in the same plane.
        box(m, Trim, {0, 0.5f * (s.cargoMin.y + s.cargoMax.y), s.cargoMin.z - 0.01f},
            {0.05f, size.y - 0.1f, 0.03f});
    }

    // Bumpers, front grille, mirrors.
    const float bumperY = s.clearance + 0.12f;
    // Measured at the bumper's own height, because the slanted lower corner can lie further back
    // than the nose. It sticks out 11 cm from there.
    box(m, Trim, {0, bumperY, frontAt(s, bumperY) + 0.03f}, {s.width * 0.98f, 0.2f, 0.16f});
    if (s.cargo)
        // The rear under-run bar stops cars from running under the cargo box.
        box(m, Trim, {0, s.clearance + 0.1f, s.cargoMin.z + 0.08f},
            {2 * rearHalfWidth(s) * 0.95f, 0.16f, 0.12f});
    else
        box(m, Trim, {0, bumperY, rearAt(s, bumperY) - 0.03f}, {s.width * 0.98f, 0.2f, 0.16f});
    // Leaves 4 cm between the grille and each head lamp. For width 1.8 and lampInset 0.1 the
    // grille is 0.92 wide and ends at x = 0.46, where the lamp starts at 0.5.
    const float grilleW = s.width - 2 * (s.lampInset + 0.34f);
    box(m, Trim, {0, s.headLampY, frontAt(s, s.headLampY) + 0.005f}, {grilleW, 0.15f, 0.04f});
    for (const auto& c : s.cabins) {
        // Mirrors go only to a cabin with a windscreen, so a cabin without front glass gets none.
        if (c.frontFace != TrafficCarSpec::Face::Glass) continue;
        const bool big = s.cargo;
        for (float side : {-1.0f, 1.0f})
            box(m, Trim,
                {side * (c.halfWidthBottom + (big ? 0.12f : 0.08f)), c.yBottom + (big ? 0.25f : 0.1f),
                 c.bottomFront - 0.12f},
                big ? Vector3{0.06f, 0.4f, 0.1f} : Vector3{0.14f, 0.11f, 0.07f});
    }

    // Head and tail lamps (lamp colours in the vertices; the lamp material is unlit).
    const Color head = rgb(0.97f, 0.96f, 0.88f), tail = rgb(0.78f, 0.05f, 0.04f);
    const float zHead = frontAt(s, s.headLampY), zTail = rearAt(s, s.tailLampY), rhw = rearHalfWidth(s);
    // The offsets 0.15 and 0.13 are half the lamp widths, so lampInset is the distance from the
    // side of the body, or of the cargo box, to the lamp's outer edge. The lamps stand out by 1
    // cm.
    for (float side : {-1.0f, 1.0f}) {
        box(m, Lamps, {side * (hw - s.lampInset - 0.15f), s.headLampY, zHead - 0.03f}, {0.3f, 0.13f, 0.08f},
            head);
        box(m, Lamps, {side * (rhw - s.lampInset - 0.13f), s.tailLampY, zTail + 0.03f}, {0.26f, 0.15f, 0.08f},
            tail);
    }
    return m;
}

MeshBuilder TrafficCarMeshes::hazardLights(const TrafficCarSpec& s, bool lit) {
    // Amber lenses at the four corners and on the front wings; the lit ones are a little larger, so
    // they read as glowing over the dark ones' places.
    MeshBuilder m(1);
    // Scales the size but not the centre, so a lit lens encloses the dark one on all sides and
    // their faces never coincide.
    const float k = lit ? 1.3f : 1.0f;
    const float hw = 0.5f * s.width, rhw = rearHalfWidth(s);
    const float zFront = frontAt(s, s.headLampY), zRear = rearAt(s, s.tailLampY);
    // Just behind the front wheel arch: the centre is 12 cm from its edge, which keeps even the
    // longer lit lens, 7.8 cm to each side, clear of the opening.
    const float zWing = std::max(s.frontAxle, s.rearAxle) - archRadius(s) - 0.12f;
    for (float side : {-1.0f, 1.0f}) {
        box(m, 0, {side * (hw - 0.09f), s.headLampY, zFront}, Vector3{0.1f, 0.09f, 0.05f} * k);
        box(m, 0, {side * (rhw - 0.09f), s.tailLampY, zRear}, Vector3{0.1f, 0.1f, 0.05f} * k);
        box(m, 0, {side * (hw + 0.005f), s.headLampY + 0.08f, zWing}, Vector3{0.03f, 0.05f, 0.12f} * k);
    }
    return m;
}

// Radius and width are both 1, so the wheel has to be scaled to the car. Submesh 0 is the tyre,
// submesh 1 the hub with its nuts and cap.
MeshBuilder TrafficCarMeshes::wheel(bool truck) {
    // Built upright (axle along y), then laid on its side.
    MeshBuilder up(2);
    const int sides = 20;
    // hubHalf stays below the tyre's half width of 0.5, so the hub is recessed: by 6 cm per metre
    // of width on a car, 16 on a truck. Nuts and caps also end inside 0.5.
    const float rim = truck ? 0.58f : 0.64f, hubHalf = truck ? 0.34f : 0.44f;
    // Left without end caps, since the two rings below close the tyre's sides and keep the middle
    // open for the hub.
    up.cylinder(0, {0, -0.5f, 0}, 1, 1, 1, sides, Color::white(), false);
    annulus(up, 0, 0.5f, rim, 1, sides, true);
    annulus(up, 0, -0.5f, rim, 1, sides, false);
    up.cylinder(1, {0, -hubHalf, 0}, rim, rim, 2 * hubHalf, sides, Color::white(), true);
    const Color nut = rgb(0.4f, 0.4f, 0.42f);
    const int nuts = truck ? 8 : 5;
    const float nutRadius = truck ? 0.34f : 0.3f;
    for (float face : {-1.0f, 1.0f}) {
        for (int i = 0; i < nuts; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(nuts);
            box(up, 1, {nutRadius * std::cos(a), face * (hubHalf + 0.02f), nutRadius * std::sin(a)},
                {0.11f, 0.04f, 0.11f}, nut);
        }
        const float capHalf = truck ? hubHalf + 0.12f : hubHalf + 0.03f;
        // A cylinder grows upwards from its base, so the cap on the lower face starts at its outer
        // end, -capHalf, and ends at the hub.
        up.cylinder(1, {0, face > 0 ? hubHalf : -capHalf, 0}, truck ? 0.24f : 0.17f, truck ? 0.2f : 0.15f,
                    capHalf - hubHalf, 12, rgb(0.55f, 0.55f, 0.57f), true);
    }
    MeshBuilder m(2);
    // Turning by 90 degrees about z brings the axle from y to x, across the car as in the body
    // mesh.
    m.append(up, Vector3::zero(), Quaternion::euler(0, 0, 90));
    return m;
}

} // namespace contentgen
