/*
 * Gives the road's shape in closed form from z and derives the land beside it from that curve.
 * centre and its derivative tangent feed right, surface and heading, and toRoad inverts them by
 * iteration. The constructor sets up side roads, the lake and one terrain pad per side road;
 * terrainHeight layers its height from these. Pads added through addPad change later results of
 * terrainHeight, so add them before sampling heights.
 */
#include "tools/contentgen/HighwayLayout.h"

#include <algorithm>
#include <cmath>

#include "tools/contentgen/Noise.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;
// Curves and hills: amplitude (m) and number of whole periods over the strip, so they repeat.
constexpr float kSwayX = 35.0f;
// centre squares the sine, which halves its period, so kPi * 2 * t makes two full sways over the
// strip. A fractional count would leave a step at the wrap.
constexpr float kSwayPeriods = 2.0f;
constexpr float kHillY = 4.0f;
constexpr float kHillPeriods = 3.0f;
constexpr float kHillPhase = 0.3f;

float t01(float z) {
    return (z - HighwayLayout::kSouthEnd) / HighwayLayout::kLength;
}

// Also works with e0 > e1, where it rises as x falls; terrainHeight uses that for the south end.
// Equal edges would divide by zero.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float distToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = Vector2::dot(ab, ab);
    const float h = len2 > 0 ? std::clamp(Vector2::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * h)).magnitude();
}

} // namespace

HighwayLayout::HighwayLayout() {
    junctions_ = {
        {-1900, -1, 170, 9, false, "Farm"},   {-1900, 1, 110, 9, false, "RestStop"},
        {-700, -1, 210, 9, false, "Village"}, {-700, 1, 150, 9, true, "StuntLot"},
        {300, -1, 220, 9, false, "TownWest"}, {300, 1, 180, 9, false, "TownEast"},
        {850, -1, 150, 9, false, "Hamlet"},
    };
    const float zc = -1250.0f;
    lake_ = {zc, 250.0f, 260.0f, 215.0f, centre(zc).y - 1.5f};
    for (const Junction& j : junctions_) {
        // The pad reaches past the end of the side road, so what lies there is level too: the 150
        // m StuntLot road gets a 260 m axis, the 210 m Village road 222 m.
        const Vector3 a = sideRoadStart(j), b = a + sideRoadDir(j) * (j.length + (j.lot ? 110.0f : 12.0f));
        pads_.push_back({{a.x, a.z}, {b.x, b.z}, j.lot ? 60.0f : 40.0f, 60.0f, sideRoadY(j)});
    }
}

Vector3 HighwayLayout::centre(float z) {
    const float t = t01(z);
    const float sx = std::sin(kPi * kSwayPeriods * t);
    const float sy = std::sin(kPi * kHillPeriods * t + kHillPhase);
    const float x = kWrapShiftX * (kNorthEnd - z) / kLength + kSwayX * sx * sx;
    const float y = -kWrapDrop * (kNorthEnd - z) / kLength + kHillY * sy * sy;
    return {x, y, z};
}

Vector3 HighwayLayout::tangent(float z) {
    const float t = t01(z);
    // The slope of a squared sine is the sine of the doubled angle, so dx and dy must change
    // together with the formulas in centre.
    const float dx =
        -kWrapShiftX / kLength + kSwayX * kPi * kSwayPeriods * std::sin(2 * kPi * kSwayPeriods * t) / kLength;
    const float dy = kWrapDrop / kLength + kHillY * kPi * kHillPeriods *
                                               std::sin(2 * (kPi * kHillPeriods * t + kHillPhase)) / kLength;
    return Vector3{dx, dy, 1.0f}.normalized();
}

Vector3 HighwayLayout::right(float z) {
    const Vector3 t = tangent(z);
    return Vector3{t.z, 0, -t.x}.normalized();
}

Vector3 HighwayLayout::surface(float z, float d) {
    return centre(z) + right(z) * d;
}

float HighwayLayout::heading(float z) {
    const Vector3 t = tangent(z);
    return std::atan2(t.x, t.z) * 180.0f / kPi;
}

Vector2 HighwayLayout::toRoad(Vector3 w) {
    float z = w.z;
    // Each round moves z by the part of the offset that lies along the road; th.z turns metres
    // along the road into metres of z. The result is not clamped to the strip.
    for (int i = 0; i < 6; ++i) {
        const Vector3 c = centre(z), t = tangent(z);
        const Vector3 th = Vector3{t.x, 0, t.z}.normalized();
        const Vector3 off{w.x - c.x, 0, w.z - c.z};
        z += Vector3::dot(off, th) * th.z;
    }
    const Vector3 c = centre(z);
    return {z, Vector3::dot(Vector3{w.x - c.x, 0, w.z - c.z}, right(z))};
}

float HighwayLayout::laneCentre(int lane, int side) {
    return static_cast<float>(side) * (kLaneInner + kLaneWidth * (static_cast<float>(lane) + 0.5f));
}

Vector3 HighwayLayout::sideRoadStart(const Junction& j) const {
    Vector3 p = surface(j.z, kAsphaltEdge * static_cast<float>(j.side));
    p.y = sideRoadY(j);
    return p;
}

Vector3 HighwayLayout::sideRoadDir(const Junction& j) {
    return right(j.z) * static_cast<float>(j.side);
}

float HighwayLayout::sideRoadY(const Junction& j) {
    return centre(j.z).y;
}

float HighwayLayout::lakeDepthDistance(float z, float d) const {
    const Lake& l = lake_;
    const Vector3 w = surface(z, d);
    const float ez = (z - l.zc) / l.rz, ed = (d - l.dc) / l.rd;
    float e = std::sqrt(ez * ez + ed * ed);
    // A ragged shore: the radius swells and shrinks by a tenth either way.
    e *= 1.0f + 0.2f * (Noise::fbm2(w.x / 90.0f, w.z / 90.0f, 3, 71u) - 0.5f);
    // Only roughly metres, because both axes are scaled by the smaller radius: 26 m beyond the 260
    // m radius along z, e is 1.1 before the noise, giving -21.5.
    return (1.0f - e) * std::min(l.rz, l.rd);
}

float HighwayLayout::padWeight(Vector3 world, float* padY) const {
    float best = 0;
    float y = 0;
    const Vector2 p{world.x, world.z};
    for (const Pad& pad : pads_) {
        const float dist = distToSegment(p, pad.a, pad.b);
        const float w = 1.0f - smoothstep(pad.radius, pad.radius + pad.blend, dist);
        // Pads do not add up: the strongest one wins, and the earlier one on a tie. Out of reach
        // of them all, weight and height stay 0.
        if (w > best) {
            best = w;
            y = pad.y;
        }
    }
    if (padY) *padY = y;
    return best;
}

float HighwayLayout::terrainHeight(float z, float d) const {
    const float ad = std::abs(d);
    const Vector3 w = surface(z, d);
    const float vergeY = centre(z).y - kVergeDrop;

    // A shallow ditch beside the verge, rolling hills further out and a ridge at the far edge that
    // hides the end of the world.
    float ditch = 0;
    if (ad > kVergeEdge && ad < kVergeEdge + 10) ditch = 0.6f * std::sin(kPi * (ad - kVergeEdge) / 10.0f);
    const float hills = (Noise::fbm2(w.x / 350.0f, w.z / 350.0f, 4, 17u) - 0.45f) * 60.0f;
    const float ridge = smoothstep(380.0f, 520.0f, ad) * 45.0f;
    // Past the wrap points the road runs on between rising hills, so its far end is not in view.
    const float ends = std::max(smoothstep(kMaxZ - 260.0f, kMaxZ, z), smoothstep(kMinZ + 260.0f, kMinZ, z));
    float h = vergeY - ditch + smoothstep(30.0f, 150.0f, ad) * hills + ridge +
              ends * 40.0f * smoothstep(26.0f, 70.0f, ad);

    // The lake basin and its beach.
    const float s = lakeDepthDistance(z, d);
    if (s > -80.0f) {
        // The bed drops 1 m per 10 m and levels out 7 m below the water at s = 70. Outside the
        // shore the same slope climbs as a beach, 1.5 m above water at s = -15, where wl starts to
        // fade it into the land.
        const float lakeY = std::max(lake_.waterY - 7.0f, lake_.waterY - 0.1f * s);
        const float wl = 1.0f - smoothstep(15.0f, 80.0f, -s);
        h = h + (lakeY - h) * wl;
    }

    float padY = 0;
    const float wp = padWeight(w, &padY);
    // Comes after the lake so that a pad overrides the basin. The 0.15 m keeps the ground from
    // poking through the side road.
    if (wp > 0) h = h + (padY - 0.15f - h) * wp;

    // Meet the verge exactly at its outer edge.
    const float we = smoothstep(kVergeEdge, kVergeEdge + 6.0f, ad);
    // Between 18 and 24 m this also softens the ditch: at 21 m its depth of about 0.49 m is
    // halved.
    return vergeY + (h - vergeY) * we;
}

} // namespace contentgen
