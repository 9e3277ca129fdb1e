/*
 * Generates the second map's town from fixed numbers and seeded random draws: streets, buildings,
 * props, ground, sea, traffic lanes and waypoint routes. The constructor lays out nodes, edges and
 * blocks and then threads the waypoint chains through them, so the later steps can rely on that
 * network. build() then places buildings and props, fills the lane document and writes the meshes,
 * the world template and the lane file. The mesh methods are const and read the shared node, edge,
 * block and building lists, which keeps roads, kerbs, lamps and lanes lined up. scene() needs just
 * the chains from the constructor and returns a separate document that refers to the template by
 * name.
 */
#include "tools/contentgen/TownBuilder.h"

#include <algorithm>
#include <cmath>

#include "tools/contentgen/Noise.h"
#include "tools/contentgen/PropMeshes.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;
const Vector3 kUp{0, 1, 0};

// The edges may be given in falling order, which turns the ramp round: smoothstep(0.9, 0.75, y) is
// 0 at y = 0.9 and 1 at y = 0.75. The terrain colouring relies on this. Equal edges would divide
// by zero.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
Color lerpColor(Color a, Color b, float t) {
    return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}
Vector3 flat(Vector3 v) {
    return Vector3{v.x, 0, v.z};
}
// Right of the travel direction on the ground plane: heading +z gives +x, heading +x gives -z.
// Lanes, skirts, sidewalks and lamps take their side from this, so a sign change here would swap
// them all.
Vector3 rightOf(Vector3 t) {
    return Vector3{t.z, 0, -t.x}.normalized();
}
// Yaw in degrees for an object whose forward is +z: direction +z gives 0, +x gives 90.
float yawOf(Vector3 d) {
    return std::atan2(d.x, d.z) * 180.0f / kPi;
}

// The ring road's centre line: a rounded square, anticlockwise seen from above, starting at the
// middle of its south side heading east. Points every `step` metres.
std::vector<Vector3> ringLine(float step) {
    // s is where the straights end and also the offset of the four corner arc centres.
    // blockOutline and insideBlock work out the same centres, so the corner geometry has to change
    // in all three together.
    const float h = TownBuilder::kRingHalf, r = TownBuilder::kRingCorner, s = h - r;
    std::vector<Vector3> pts;
    auto straight = [&](Vector3 a, Vector3 b) {
        const float len = Vector3::distance(a, b);
        const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
        // The end point b is left out, as it is in the arcs, because the next piece starts there.
        // The finished loop therefore has no doubled points, and its last point lies one step
        // short of the first; callers add that closing segment themselves.
        for (int i = 0; i < n; ++i)
            pts.push_back(Vector3::lerp(a, b, static_cast<float>(i) / static_cast<float>(n)));
    };
    auto arc = [&](Vector3 c, float a0) {
        const int n = std::max(2, static_cast<int>(std::ceil(r * kPi * 0.5f / step)));
        for (int i = 0; i < n; ++i) {
            const float a = (a0 + 90.0f * static_cast<float>(i) / static_cast<float>(n)) * kPi / 180.0f;
            pts.push_back(c + Vector3{std::cos(a) * r, 0, std::sin(a) * r});
        }
    };
    straight({0, 0, -h}, {s, 0, -h});
    // The angle is where the arc begins, measured from +x towards +z. At -90 around (s, -s) the
    // first point is (s, -s - r) = (s, -h), exactly the end of the straight before it.
    arc({s, 0, -s}, -90);
    straight({h, 0, -s}, {h, 0, s});
    arc({s, 0, s}, 0);
    straight({s, 0, h}, {-s, 0, h});
    arc({-s, 0, s}, 90);
    straight({-h, 0, s}, {-h, 0, -s});
    arc({-s, 0, -s}, 180);
    straight({-s, 0, -h}, {0, 0, -h});
    return pts;
}

// Length of an open line; the gap from the last point back to the first isn't counted.
float polylineLength(const std::vector<Vector3>& p) {
    float len = 0;
    for (size_t i = 1; i < p.size(); ++i)
        len += Vector3::distance(p[i - 1], p[i]);
    return len;
}

// The part of a polyline from arc length t0 to (length - t1).
std::vector<Vector3> trimmed(const std::vector<Vector3>& p, float t0, float t1) {
    // Walks the segments with s as the arc length at the start of each one. The result is empty
    // when the two trims meet or overlap, for example 9 + 9 m off a 15 m line, and callers test
    // its size before they use it.
    const float len = polylineLength(p);
    const float a = t0, b = len - t1;
    std::vector<Vector3> out;
    if (b <= a || p.size() < 2) return out;
    float s = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        const float seg = Vector3::distance(p[i - 1], p[i]);
        const float s1 = s + seg;
        // The first kept point is interpolated inside the segment where the running length reaches
        // a. The end can fall in that same segment, so the test against b follows at once and a
        // very short remainder still gets two points.
        if (out.empty() && s1 >= a) out.push_back(Vector3::lerp(p[i - 1], p[i], seg > 0 ? (a - s) / seg : 0));
        if (!out.empty()) {
            if (s1 >= b) {
                out.push_back(Vector3::lerp(p[i - 1], p[i], seg > 0 ? (b - s) / seg : 0));
                break;
            }
            // Strictly greater: when the cut falls exactly on p[i], the interpolated start is
            // already that point and pushing it again would make a zero-length segment with no
            // tangent.
            if (s1 > a) out.push_back(p[i]);
        }
        s = s1;
    }
    return out;
}

// Tangent at point i of a polyline.
Vector3 tangentAt(const std::vector<Vector3>& p, size_t i) {
    // Uses both neighbours for an inner point and the one available segment at an end, so the
    // direction turns gradually along a bend. Height is dropped before normalising.
    const Vector3 a = p[i > 0 ? i - 1 : i], b = p[i + 1 < p.size() ? i + 1 : i];
    return flat(b - a).normalized();
}

// Positive d moves the line to the right of its direction of travel. Each point shifts along its
// own normal, so on a bend the spacing of the points changes slightly while their number stays the
// same.
std::vector<Vector3> offsetLine(const std::vector<Vector3>& p, float d) {
    std::vector<Vector3> out;
    for (size_t i = 0; i < p.size(); ++i)
        out.push_back(p[i] + rightOf(tangentAt(p, i)) * d);
    return out;
}

// Points along a polyline no further apart than `spacing`, both ends kept.
std::vector<Vector3> resample(const std::vector<Vector3>& p, float spacing) {
    const float len = polylineLength(p);
    // The length is split evenly, not cut into full spacings plus a rest: 70 m at a spacing of 30
    // gives n = 3 and points about 23.3 m apart. Original corners aren't kept, so a wide spacing
    // cuts across bends.
    const int n = std::max(1, static_cast<int>(std::ceil(len / spacing)));
    std::vector<Vector3> out;
    for (int k = 0; k <= n; ++k) {
        const float target = len * static_cast<float>(k) / static_cast<float>(n);
        float s = 0;
        for (size_t i = 1; i < p.size(); ++i) {
            const float seg = Vector3::distance(p[i - 1], p[i]);
            // The small tolerance and the last-segment test make sure each target yields a point
            // even when rounding leaves the summed length just short of it. A line with fewer than
            // two points never enters this loop and comes back empty.
            if (s + seg >= target - 1e-4f || i + 1 == p.size()) {
                out.push_back(
                    Vector3::lerp(p[i - 1], p[i], seg > 0 ? std::clamp((target - s) / seg, 0.0f, 1.0f) : 0));
                break;
            }
            s += seg;
        }
    }
    return out;
}

// Returns 0 to 3, with bit 0 for x >= 0 and bit 1 for z >= 0. Points on an axis count to the
// positive side, so each position belongs to exactly one quadrant and no mesh piece is written
// twice.
int quadrantOf(Vector3 p) {
    return (p.x >= 0 ? 1 : 0) + (p.z >= 0 ? 2 : 0);
}

} // namespace

// The order matters: buildChains looks up nodes and edges that buildNetwork has just filled. Both
// run here so that scene() works whether or not build() has been called.
TownBuilder::TownBuilder(ContentOutput& out, bool colliders) : out_(out), colliders_(colliders) {
    lanes_.map = 1;
    lanes_.name = "map2";
    buildNetwork();
    buildChains();
}

// ---------------------------------------------------------------------------------------------------
// Network

void TownBuilder::buildNetwork() {
    const float h = kRingHalf;
    // The order is a contract, since other code uses these indices directly: 0 to 10 lie on the
    // ring, 11 to 14 are the inner crossings and 15 to 17 the far ends of the side streets. The
    // route tables, the traffic lights, the sidewalk gaps and the one-sided lamps all break if
    // nodes are reordered.
    const Vector3 pos[] = {{-100, 0, -h}, {0, 0, -h},      {100, 0, -h},   {h, 0, -100},  {h, 0, 0},
                           {h, 0, 100},   {100, 0, h},     {-100, 0, h},   {-h, 0, 100},  {-h, 0, 0},
                           {-h, 0, -100}, {-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100},
                           {0, 0, -430},  {420, 0, 0},     {-430, 0, 0}};
    for (int i = 0; i < 18; ++i) {
        Node n;
        n.position = pos[i];
        n.kind = i == 15 || i == 17 ? Node::DeadEnd : (i == 16 ? Node::Plaza : Node::Junction);
        nodes_.push_back(n);
    }
    // The ring, cut at its junctions in driving order (anticlockwise).
    const std::vector<Vector3> ring = ringLine(2.0f);
    // Arc length from the loop's start to each ring point. The perimeter adds the closing segment
    // that ringLine leaves open.
    std::vector<float> cum{0};
    for (size_t i = 1; i < ring.size(); ++i)
        cum.push_back(cum.back() + Vector3::distance(ring[i - 1], ring[i]));
    const float perimeter = cum.back() + Vector3::distance(ring.back(), ring.front());
    // Snaps a node to the nearest ring point and returns that point's arc length. With points at
    // most 2 m apart a node on the line is off by about a metre at most, and the edge ends are
    // corrected below.
    auto sOf = [&](Vector3 p) {
        size_t best = 0;
        for (size_t i = 0; i < ring.size(); ++i)
            if (Vector3::distance(ring[i], p) < Vector3::distance(ring[best], p)) best = i;
        return cum[best];
    };
    const int ringOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    for (int k = 0; k < 11; ++k) {
        const int a = ringOrder[k], b = ringOrder[(k + 1) % 11];
        float sa = sOf(nodes_[static_cast<size_t>(a)].position),
              sb = sOf(nodes_[static_cast<size_t>(b)].position);
        // Only the last edge, 0 to 1, passes the loop's start: node 1 sits at arc length 0, so its
        // end is moved one perimeter on to keep sb greater than sa.
        if (sb <= sa) sb += perimeter;
        Edge e{a, b, {}, true};
        // Going over the ring twice, with the second lap shifted by the perimeter, lets the edge
        // that crosses the start collect its points in one ascending sweep. For the other edges
        // the second lap lies beyond sb and adds nothing.
        for (size_t i = 0; i < ring.size() * 2; ++i) {
            const size_t idx = i % ring.size();
            const float s = cum[idx] + (i >= ring.size() ? perimeter : 0.0f);
            if (s >= sa - 0.01f && s <= sb + 0.01f) e.points.push_back(ring[idx]);
        }
        // Replaces the snapped ends with the exact node positions, so edges that share a node meet
        // in one point and trims measured from the ends are distances from the node.
        e.points.front() = nodes_[static_cast<size_t>(a)].position;
        e.points.back() = nodes_[static_cast<size_t>(b)].position;
        edges_.push_back(std::move(e));
    }
    // The three side streets must keep their outer node (15 to 17) as the second entry, because
    // furniture() recognises them by e.b >= 15.
    const int straight[][2] = {{0, 11}, {11, 14}, {14, 7},  {2, 12}, {12, 13}, {13, 6}, {10, 11}, {11, 12},
                               {12, 3}, {8, 14},  {14, 13}, {13, 5}, {1, 15},  {4, 16}, {9, 17}};
    for (auto& s : straight) {
        Edge e{s[0], s[1], {}, false};
        const Vector3 a = nodes_[static_cast<size_t>(s[0])].position,
                      b = nodes_[static_cast<size_t>(s[1])].position;
        const int n = std::max(1, static_cast<int>(std::ceil(Vector3::distance(a, b) / 2.0f)));
        for (int i = 0; i <= n; ++i)
            e.points.push_back(Vector3::lerp(a, b, static_cast<float>(i) / static_cast<float>(n)));
        edges_.push_back(std::move(e));
    }
    // Blocks inside the ring: a 3 x 3 grid between the streets; the middle one is the park.
    const float lines[4] = {-h, -100, 100, h};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Block b;
            // Block sides are pulled in from the street centre lines by half a street width, so
            // they fall on the edge of the road surface.
            b.x0 = lines[i] + kStreetHalf;
            b.x1 = lines[i + 1] - kStreetHalf;
            b.z0 = lines[j] + kStreetHalf;
            b.z1 = lines[j + 1] - kStreetHalf;
            b.cornerX = i == 0 ? -1 : (i == 2 ? 1 : 0);
            b.cornerZ = j == 0 ? -1 : (j == 2 ? 1 : 0);
            // Edge and middle blocks get both values cleared, so a corner block has both set to -1
            // or 1 and the others have both at 0. Later code can therefore test cornerX alone.
            if (b.cornerX == 0 || b.cornerZ == 0) b.cornerX = b.cornerZ = 0;
            b.park = i == 1 && j == 1;
            blocks_.push_back(b);
        }
}

// Each street is stored once, so it is looked up in both directions and *reversed tells whether a
// to b runs against the stored points. With no such street the result is -1 and *reversed is left
// untouched.
int TownBuilder::edgeBetween(int a, int b, bool* reversed) const {
    for (size_t i = 0; i < edges_.size(); ++i) {
        if (edges_[i].a == a && edges_[i].b == b) {
            *reversed = false;
            return static_cast<int>(i);
        }
        if (edges_[i].a == b && edges_[i].b == a) {
            *reversed = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// How far from a node's centre the street stops. At a crossing that is the edge of the junction
// square, at the plaza 20 m, which puts the end at x = 420 - 20 = 400 where the quay begins. At a
// dead end the 9 m leaves the street running 4 m under the 13 m turning circle.
float TownBuilder::trim(int node) const {
    switch (nodes_[static_cast<size_t>(node)].kind) {
    case Node::DeadEnd:
        return 9.0f;
    case Node::Plaza:
        return 20.0f;
    default:
        return kStreetHalf;
    }
}

// Centre line of one driving lane from one node to a neighbour, or empty when no street joins
// them. The line is reversed before it is trimmed and offset, so trimStart belongs to `from` and
// the offset is relative to the direction of travel, which puts the two directions on opposite
// sides of the road.
std::vector<Vector3> TownBuilder::laneLine(int from, int to, float trimStart, float trimEnd) const {
    bool rev = false;
    const int e = edgeBetween(from, to, &rev);
    if (e < 0) return {};
    std::vector<Vector3> p = edges_[static_cast<size_t>(e)].points;
    if (rev) std::reverse(p.begin(), p.end());
    return offsetLine(trimmed(p, trimStart, trimEnd), kLaneOffset);
}

void TownBuilder::buildChains() {
    // Each route is a closed loop of node indices: the last entry leads back to the first, and
    // neighbours in the list must share a street. A repeated node around an end, as in 1, 15, 1,
    // asks for a turn back there. The position in this list sets the chain's number in the output
    // and in scene()'s spawn picks.
    const std::vector<std::vector<int>> routes = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0},
        {1, 0, 10, 9, 8, 7, 6, 5, 4, 3, 2},
        {11, 12, 13, 14},
        {11, 14, 13, 12},
        {0, 11, 14, 7, 6, 13, 12, 2, 1},
        {10, 11, 12, 3, 4, 5, 13, 14, 8, 9},
        {1, 15, 1, 2, 12, 11, 10, 9, 17, 9, 8, 14, 11, 0},
        {5, 4, 16, 4, 3, 12, 13},
    };
    const float y = 0.3f;
    for (const auto& route : routes) {
        Chain c;
        const size_t n = route.size();
        // Adds a waypoint with its tags: `before` names the node it leads into, `after` the node
        // it has just left, and -1 means neither. Untagged points closer than 2.5 m to the
        // previous one are dropped, but tagged points always stay because buildLanes finds the
        // branches through them.
        auto push = [&](Vector3 p, int before, int after) {
            p.y = y;
            if (!c.points.empty() && Vector3::distance(c.points.back(), p) < 2.5f && before < 0 && after < 0)
                return;
            c.points.push_back(p);
            c.nodeBefore.push_back(before);
            c.nodeAfter.push_back(after);
        };
        for (size_t k = 0; k < n; ++k) {
            const int a = route[k], b = route[(k + 1) % n], next = route[(k + 2) % n];
            // The spacing of 30 m keeps the chains light. A missing street gives an empty lane,
            // and the size test then skips that leg.
            const std::vector<Vector3> lane = resample(laneLine(a, b, trim(a), trim(b)), 30.0f);
            if (lane.size() < 2) continue;
            for (size_t i = 0; i < lane.size(); ++i)
                push(lane[i], i + 1 == lane.size() ? b : -1, i == 0 ? a : -1);
            // How the lane continues through node b.
            const Vector3 e = lane.back();
            const Vector3 fin = flat(lane.back() - lane[lane.size() - 2]).normalized();
            const std::vector<Vector3> outLane = laneLine(b, next, trim(b), trim(next));
            if (outLane.size() < 2) continue;
            const Vector3 s = outLane.front();
            const Vector3 fout = flat(outLane[1] - outLane[0]).normalized();
            const Vector3 hub = nodes_[static_cast<size_t>(b)].position;
            // The nine points run from -30 to 210 degrees in steps of 30, where 0 is right of the
            // arrival direction and 90 straight ahead, so the path swings right, round the far
            // side and back on the left. At r = 7 neighbours are about 3.6 m apart, above the 2.5
            // m limit in push.
            if (next == a) {
                // A dead end or the plaza: drive round it, keeping it on the left.
                const float r = nodes_[static_cast<size_t>(b)].kind == Node::Plaza ? 12.0f : 7.0f;
                const Vector3 rt = rightOf(fin);
                for (int i = 0; i <= 8; ++i) {
                    const float ang = (-30.0f + 240.0f * static_cast<float>(i) / 8.0f) * kPi / 180.0f;
                    push(hub + (rt * std::cos(ang) + fin * std::sin(ang)) * r, -1, -1);
                }
                continue;
            }
            // 0.94 is the cosine of about 20 degrees. Below that change of heading no extra points
            // are needed, since the next leg's first waypoint follows on directly.
            if (Vector3::dot(fin, fout) > 0.94f) continue; // straight on
            // A cubic Bezier curve from the end of this lane to the start of the next. The inner
            // control points lie along the arrival and departure directions, so the path leaves
            // and joins both lanes without a kink. Only t = 0.2 to 0.8 is added, as the end e is
            // already stored and s comes with the next leg.
            const float k3 = Vector3::distance(e, s) * 0.5f;
            for (int i = 1; i < 5; ++i) {
                const float t = static_cast<float>(i) / 5.0f, u = 1 - t;
                const Vector3 p = e * (u * u * u) + (e + fin * k3) * (3 * u * u * t) +
                                  (s - fout * k3) * (3 * u * t * t) + s * (t * t * t);
                push(p, -1, -1);
            }
        }
        chains_.push_back(std::move(c));
    }
}

// ---------------------------------------------------------------------------------------------------
// Placement

std::vector<Vector2> TownBuilder::blockOutline(const Block& b) const {
    // The corners run anticlockwise seen from above, with Vector2's y holding world z. In a corner
    // block one of them is replaced by nine arc points.
    std::vector<Vector2> p{{b.x1, b.z0}, {b.x1, b.z1}, {b.x0, b.z1}, {b.x0, b.z0}};
    if (b.cornerX == 0) return p;
    // The outer corner follows the ring's inner kerb.
    const float s = kRingHalf - kRingCorner, r = kRingCorner - kStreetHalf;
    const Vector2 c{s * static_cast<float>(b.cornerX), s * static_cast<float>(b.cornerZ)};
    const Vector2 corner{b.cornerX > 0 ? b.x1 : b.x0, b.cornerZ > 0 ? b.z1 : b.z0};
    std::vector<Vector2> out;
    for (auto& q : p) {
        if (!(q == corner)) {
            out.push_back(q);
            continue;
        }
        // The arc covers the quarter between the x direction and the z direction of the outer
        // corner. The wrap below keeps it to the short way round: for the corner at -x, -z the
        // angles are pi and -pi/2, whose difference of -3pi/2 becomes +pi/2.
        const float a0 = std::atan2(0.0f, static_cast<float>(b.cornerX));
        const float a1 = std::atan2(static_cast<float>(b.cornerZ), 0.0f);
        // Walk the arc in the outline's own order: from the side after the previous corner.
        std::vector<Vector2> arc;
        for (int i = 0; i <= 8; ++i) {
            float t = static_cast<float>(i) / 8.0f;
            float d = a1 - a0;
            if (d > kPi) d -= 2 * kPi;
            if (d < -kPi) d += 2 * kPi;
            const float a = a0 + d * t;
            arc.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
        }
        // Order the arc so it starts nearest the previous outline point.
        const Vector2 prev = out.empty() ? p.back() : out.back();
        // The arc is always made from the x side to the z side, which runs against the outline at
        // two of the four corners. Reversing it there prevents a self-crossing polygon, which
        // would fold the paving fan. If the corner comes first, the previous point is the
        // outline's last.
        if ((arc.back() - prev).magnitude() < (arc.front() - prev).magnitude())
            std::reverse(arc.begin(), arc.end());
        out.insert(out.end(), arc.begin(), arc.end());
    }
    return out;
}

// Points on the border count as inside. In a corner block the radius matters just for points past
// the arc's centre in both x and z; elsewhere the rectangle test is enough.
bool TownBuilder::insideBlock(const Block& b, Vector2 p) const {
    if (p.x < b.x0 || p.x > b.x1 || p.y < b.z0 || p.y > b.z1) return false;
    if (b.cornerX == 0) return true;
    const float s = kRingHalf - kRingCorner, r = kRingCorner - kStreetHalf;
    const Vector2 c{s * static_cast<float>(b.cornerX), s * static_cast<float>(b.cornerZ)};
    const bool beyond =
        (p.x - c.x) * static_cast<float>(b.cornerX) > 0 && (p.y - c.y) * static_cast<float>(b.cornerZ) > 0;
    return !beyond || (p - c).magnitude() <= r;
}

void TownBuilder::placeBuildings() {
    // The draws depend on the outcome of the placement tests, since height, facade and tint are
    // drawn for accepted buildings alone. Changing a test, a limit or the order of draws therefore
    // alters the buildings that follow, not just one.
    Rng rng(7101);
    const Color tints[4] = {
        {0.9f, 0.95f, 1.0f, 1}, {1.0f, 0.93f, 0.88f, 1}, {0.97f, 0.95f, 0.9f, 1}, {1, 1, 1, 1}};
    for (const Block& b : blocks_) {
        if (b.park) continue;
        // Frontages along each side of the block, set back behind the 4 m sidewalk, then two rings of
        // courtyard buildings further in, so a block reads as city from above too.
        std::vector<std::pair<Vector2, Vector2>> placed; // footprint min/max, axis aligned
        for (float inset : {4.0f, 38.0f, 70.0f})
            for (int side = 0; side < 4; ++side) {
                const bool alongX = side % 2 == 0;
                const float from = alongX ? b.x0 + inset : b.z0 + inset,
                            to = alongX ? b.x1 - inset : b.z1 - inset;
                // Walks along one side from a random start, drawing a width and depth for each
                // plot. Sides 0 to 3 lie at z0, x1, z1 and x0. The walk moves on by the width plus
                // a gap of 1 to 6 m whether the plot was taken or not, so it ends for any block.
                float t = from + rng.range(0, 6);
                while (t < to - 10) {
                    const float front = std::min(rng.range(14, 30), to - t);
                    const float depth = rng.range(14, inset > 50 ? 22.0f : 26.0f);
                    Vector2 lo, hi;
                    if (side == 0)
                        lo = {t, b.z0 + inset}, hi = {t + front, b.z0 + inset + depth};
                    else if (side == 1)
                        lo = {b.x1 - inset - depth, t}, hi = {b.x1 - inset, t + front};
                    else if (side == 2)
                        lo = {t, b.z1 - inset - depth}, hi = {t + front, b.z1 - inset};
                    else
                        lo = {b.x0 + inset, t}, hi = {b.x0 + inset + depth, t + front};
                    bool ok = front > 10;
                    // Rejects footprints closer than 1 m to one already placed, which mostly
                    // happens where two sides meet at a corner or a deep building reaches the next
                    // inset. The list is per block because footprints can't leave their block.
                    for (auto& [pl, ph] : placed)
                        if (lo.x < ph.x + 1 && hi.x > pl.x - 1 && lo.y < ph.y + 1 && hi.y > pl.y - 1)
                            ok = false;
                    // The four corners are enough: the block is a convex shape even with its
                    // rounded corner, so a rectangle whose corners are inside lies inside as a
                    // whole.
                    for (Vector2 q : {lo, hi, Vector2{lo.x, hi.y}, Vector2{hi.x, lo.y}})
                        if (!insideBlock(b, q)) ok = false;
                    if (ok) {
                        placed.push_back({lo, hi});
                        const Vector2 c = (lo + hi) * 0.5f;
                        // Distance from the centre of town as a share of the ring, taking the
                        // larger axis so the levels form squares like the ring. At 0.5, downtown
                        // is 0.5^1.3, about 0.41, for a base height of 28 m and a random result of
                        // about 20 to 37 m. Facades 0 and 2 are for the taller middle, 1 and 3 for
                        // the outskirts.
                        const float centre = std::max(std::abs(c.x), std::abs(c.y)) / kRingHalf;
                        const float downtown = std::pow(std::clamp(1.0f - centre, 0.0f, 1.0f), 1.3f);
                        Building bd;
                        bd.ground = {c.x, kKerb, c.y};
                        bd.size = {hi.x - lo.x, (10.0f + 45.0f * downtown) * rng.range(0.7f, 1.3f),
                                   hi.y - lo.y};
                        bd.yaw = 0;
                        bd.facade =
                            downtown > 0.35f ? (rng.chance(0.6f) ? 0 : 2) : (rng.chance(0.5f) ? 1 : 3);
                        bd.tint = tints[rng.rangeInt(0, 4)];
                        buildings_.push_back(bd);
                    }
                    t += front + rng.range(1, 6);
                }
            }
    }
    // Harbour sheds along the quay street, and the petrol station shop.
    for (float x : {335.0f, 370.0f})
        for (int s = -1; s <= 1; s += 2)
            buildings_.push_back(
                {{x, 0, 24.0f * static_cast<float>(s)}, {28, 9, 16}, 0, 1, {1, 0.95f, 0.9f, 1}});
    buildings_.push_back({{-450, 0, 28}, {16, 5, 12}, 0, 3, {1, 0.95f, 0.85f, 1}});
}

void TownBuilder::placeProps() {
    Rng rng(7201);
    // Cones circle the southern dead end, node 15, at 15.5 m, which is 2.5 m outside its turning
    // circle.
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) / 10.0f * 2 * kPi;
        props_.push_back(
            {"prop_cone", {std::cos(a) * 15.5f, 0, -430 + std::sin(a) * 15.5f}, 0, {0.42f, 0.75f, 0.42f}});
    }
    for (int i = 0; i < 6; ++i) {
        // The random values sit in braced lists, which C++ evaluates left to right, so the draws
        // keep a fixed order. Passed as plain function arguments, that order would be unspecified.
        props_.push_back({"prop_crate",
                          {404.0f + rng.range(0, 8), 0, -16.0f + rng.range(0, 6)},
                          rng.range(0, 90),
                          {1, 1, 1}});
        props_.push_back({"prop_barrel_blue",
                          {404.0f + rng.range(0, 6), 0, 12.0f + rng.range(0, 5)},
                          rng.range(0, 360),
                          {0.6f, 0.9f, 0.6f}});
    }
    for (const Block& b : blocks_) {
        // One bin each 60 m on the two sides along x, 1.2 m in from the kerb. The inside test
        // drops those that would hang over a rounded corner.
        for (float x = b.x0 + 15; x < b.x1 - 10; x += 60)
            for (float z : {b.z0 + 1.2f, b.z1 - 1.2f})
                if (insideBlock(b, {x, z}))
                    props_.push_back({"prop_bin", {x, kKerb, z}, rng.range(0, 360), {0.65f, 1.0f, 0.65f}});
    }
}

// ---------------------------------------------------------------------------------------------------
// Meshes

MeshBuilder TownBuilder::roads(int quadrant) const {
    // 0 street, 1 junction squares, 2 plain asphalt, 3 skirts.
    MeshBuilder m(4);
    // A street isn't split at the axes: the quadrant of its middle point takes the whole of it, so
    // each street lands in exactly one of the four meshes. The size test comes first because the
    // middle point can't be read from an empty line.
    for (const Edge& e : edges_) {
        const std::vector<Vector3> p = trimmed(e.points, trim(e.a), trim(e.b));
        if (p.size() < 2 || quadrantOf(p[p.size() / 2]) != quadrant) continue;
        float s = 0;
        int pl = -1, pr = -1;
        for (size_t i = 0; i < p.size(); ++i) {
            if (i) s += Vector3::distance(p[i - 1], p[i]);
            const Vector3 r = rightOf(tangentAt(p, i));
            // u runs 0 to 1 across the full width and v counts metres along the street divided by
            // 12, so the texture repeats after 12 m and its markings don't stretch on bends.
            const int il = m.vertex(p[i] - r * kStreetHalf, kUp, {0, s / 12.0f});
            const int ir = m.vertex(p[i] + r * kStreetHalf, kUp, {1, s / 12.0f});
            if (pl >= 0) m.quadFacing(0, pl, il, ir, pr, kUp);
            pl = il;
            pr = ir;
        }
        for (int side = -1; side <= 1; side += 2) {
            int pa = -1, pb = -1;
            for (size_t i = 0; i < p.size(); ++i) {
                const Vector3 r = rightOf(tangentAt(p, i)) * static_cast<float>(side);
                // Skirts fall 0.4 m while moving 0.3 m outwards, closing the gap between the road
                // at height 0 and the ground at -0.05. They get vertices of their own since their
                // normals point sideways instead of up.
                const int ia = m.vertex(p[i] + r * kStreetHalf, r),
                          ib = m.vertex(p[i] + r * (kStreetHalf + 0.3f) - Vector3{0, 0.4f, 0}, r);
                if (pa >= 0) m.quadFacing(3, pa, ia, ib, pb, r);
                pa = ia;
                pb = ib;
            }
        }
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (quadrantOf(n.position) != quadrant) continue;
        const Vector3 c = n.position;
        if (n.kind == Node::Junction) {
            const float h = kStreetHalf;
            m.flatQuad(1, c + Vector3{-h, 0, -h}, c + Vector3{-h, 0, h}, c + Vector3{h, 0, h},
                       c + Vector3{h, 0, -h}, kUp, {0, 0}, {0, 1}, {1, 1}, {1, 0});
        } else if (n.kind == Node::DeadEnd) {
            // The disc is raised by 1 cm because it covers the last 4 m of the street; at equal
            // height the two surfaces would flicker. The rim vertices must follow each other
            // directly after the centre, as the fan addresses them as ring + k, and the modulo
            // closes the circle.
            const int centre = m.vertex(c + Vector3{0, 0.01f, 0}, kUp, {c.x / 10, c.z / 10});
            const int ring = static_cast<int>(m.vertexCount());
            const int segs = 28;
            for (int k = 0; k < segs; ++k) {
                const float a = 2 * kPi * static_cast<float>(k) / segs;
                const Vector3 p = c + Vector3{std::cos(a) * 13.0f, 0.01f, std::sin(a) * 13.0f};
                m.vertex(p, kUp, {p.x / 10, p.z / 10});
            }
            for (int k = 0; k < segs; ++k)
                m.triangleFacing(2, centre, ring + k, ring + (k + 1) % segs, kUp);
            for (int k = 0; k < segs; ++k) {
                const float a0 = 2 * kPi * static_cast<float>(k) / segs,
                            a1 = 2 * kPi * static_cast<float>(k + 1) / segs;
                const Vector3 o0{std::cos(a0), 0, std::sin(a0)}, o1{std::cos(a1), 0, std::sin(a1)};
                m.flatQuad(3, c + o0 * 13.0f + Vector3{0, 0.01f, 0}, c + o1 * 13.0f + Vector3{0, 0.01f, 0},
                           c + o1 * 13.4f - Vector3{0, 0.4f, 0}, c + o0 * 13.4f - Vector3{0, 0.4f, 0},
                           (o0 + o1).normalized(), {0, 0}, {1, 0}, {1, 0.3f}, {0, 0.3f});
            }
        }
    }
    return m;
}

MeshBuilder TownBuilder::harbour() const {
    // The quay plaza, its walls down to the sea floor and the boat ramp. 0 concrete top, 1 walls.
    MeshBuilder m(2);
    // The west side at x = 400 has no wall because the harbour street ends flush against it.
    const float x0 = 400, x1 = kCoastX, hz = 20, wallBottom = -3.5f;
    auto uv = [](Vector3 p) { return Vector2{p.x / 4, p.z / 4}; };
    const Vector3 a{x0, 0, -hz}, b{x0, 0, hz}, c{x1, 0, hz}, d{x1, 0, -hz};
    m.flatQuad(0, a, b, c, d, kUp, uv(a), uv(b), uv(c), uv(d));
    const Vector3 down{0, wallBottom, 0};
    m.flatQuad(1, b, c, c + down, b + down, {0, 0, 1}, {0, 0}, {10, 0}, {10, 1}, {0, 1});
    m.flatQuad(1, a, d, d + down, a + down, {0, 0, -1}, {0, 0}, {10, 0}, {10, 1}, {0, 1});
    // The east wall has the ramp's opening in the middle.
    m.flatQuad(1, c, {x1, 0, 5}, Vector3{x1, 0, 5} + down, c + down, {1, 0, 0}, {0, 0}, {4, 0}, {4, 1},
               {0, 1});
    m.flatQuad(1, {x1, 0, -5}, d, d + down, Vector3{x1, 0, -5} + down, {1, 0, 0}, {0, 0}, {4, 0}, {4, 1},
               {0, 1});
    // Ramp: 45 m long at 10 %, into the water.
    const float rx1 = x1 + 45, ry1 = -4.5f;
    const Vector3 r0{x1, 0, -5}, r1{x1, 0, 5}, r2{rx1, ry1, 5}, r3{rx1, ry1, -5};
    m.flatQuad(0, r0, r1, r2, r3, kUp, uv(r0), uv(r1), uv(r2), uv(r3));
    for (int s = -1; s <= 1; s += 2) {
        const float z = 5.0f * static_cast<float>(s);
        m.flatQuad(1, {x1, 0, z}, {rx1, ry1, z}, {rx1, ry1 - 1.5f, z}, {x1, wallBottom, z},
                   {0, 0, static_cast<float>(s)}, {0, 0}, {10, 0}, {10, 1}, {0, 1});
    }
    // Bollards along the quay edges.
    for (float x = x0 + 4; x < x1; x += 8)
        for (int s = -1; s <= 1; s += 2)
            m.cylinder(1, {x, 0, (hz - 0.6f) * static_cast<float>(s)}, 0.25f, 0.22f, 0.7f, 8);
    return m;
}

MeshBuilder TownBuilder::blocks() const {
    // 0 paving tops, 1 kerb faces.
    MeshBuilder m(2);
    auto uv = [](Vector3 p) { return Vector2{p.x / 4, p.z / 4}; };
    auto kerbs = [&](const std::vector<Vector3>& outline, Vector3 centre, float bottom) {
        for (size_t i = 0; i < outline.size(); ++i) {
            const Vector3 a = outline[i], b = outline[(i + 1) % outline.size()];
            // The outward direction comes from the line between the outline's centre and the
            // middle of each side. This works because the outlines are convex and the centre lies
            // within them.
            const Vector3 out = flat((a + b) * 0.5f - centre).normalized();
            m.flatQuad(1, a, b, {b.x, bottom, b.z}, {a.x, bottom, a.z}, out, {0, 0},
                       {Vector3::distance(a, b), 0}, {Vector3::distance(a, b), 0.25f}, {0, 0.25f});
        }
    };
    for (const Block& b : blocks_) {
        std::vector<Vector3> outline;
        Vector3 centre{0, kKerb, 0};
        for (auto& p : blockOutline(b)) {
            outline.push_back({p.x, kKerb, p.y});
            centre += Vector3{p.x, 0, p.y};
        }
        // The mean of the outline points, used as the hub of the paving fan. In corner blocks the
        // nine arc points pull it towards the rounded corner, but the mean of a convex outline
        // still lies inside, so the triangles don't overlap.
        centre = Vector3{centre.x / static_cast<float>(outline.size()), kKerb,
                         centre.z / static_cast<float>(outline.size())};
        for (size_t i = 0; i < outline.size(); ++i) {
            const Vector3 a = outline[i], b = outline[(i + 1) % outline.size()];
            m.flatTriangle(0, centre, a, b, kUp, uv(centre), uv(a), uv(b));
        }
        kerbs(outline, centre, -0.1f);
    }
    // The sidewalk round the outside of the ring, open where the side streets leave.
    const std::vector<Vector3> ring = ringLine(2.0f);
    // These are the nodes where the three side streets meet the ring. Ring points within half a
    // street width of them are left out, which splits the sidewalk into separate runs. Node 1 is
    // also the loop's first point, so the walk begins inside a gap.
    std::vector<Vector3> gapsAt = {nodes_[1].position, nodes_[4].position, nodes_[9].position};
    std::vector<std::vector<Vector3>> runs(1);
    for (const Vector3& p : ring) {
        bool gap = false;
        for (auto& g : gapsAt)
            gap = gap || Vector3::distance(p, g) < kStreetHalf;
        if (gap) {
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        runs.back().push_back(p);
    }
    // The loop starts mid-run: join the last run onto the first.
    if (runs.size() > 1 && !runs.back().empty()) {
        // Appending the first run to the last keeps the points in driving order across the loop's
        // start. The emptied first run then fails the size test below. When the loop ends inside a
        // gap, the last run is empty and there is nothing to join.
        runs.back().insert(runs.back().end(), runs.front().begin(), runs.front().end());
        runs.front().clear();
    }
    for (auto& run : runs) {
        if (run.size() < 2) continue;
        int pi = -1, po = -1;
        std::vector<int> inner, outer;
        for (size_t i = 0; i < run.size(); ++i) {
            // The ring runs anticlockwise, so its right-hand side is the outside. The sidewalk
            // reaches from the road's edge to 4 m beyond it.
            const Vector3 r = rightOf(tangentAt(run, i));
            const Vector3 a = run[i] + r * kStreetHalf + Vector3{0, kKerb, 0},
                          b = run[i] + r * (kStreetHalf + 4) + Vector3{0, kKerb, 0};
            const int ia = m.vertex(a, kUp, uv(a)), ib = m.vertex(b, kUp, uv(b));
            if (pi >= 0) m.quadFacing(0, pi, ia, ib, po, kUp);
            pi = ia;
            po = ib;
        }
        for (int side = 0; side < 2; ++side) {
            int pa = -1, pb = -1;
            for (size_t i = 0; i < run.size(); ++i) {
                const Vector3 r = rightOf(tangentAt(run, i));
                const float off = side ? kStreetHalf + 4 : kStreetHalf;
                // The kerb at the road faces back towards the centre line and the outer one away
                // from it. Both reach 0.1 m below road level, like the kerbs of the blocks, so no
                // gap shows at the foot.
                const Vector3 face = side ? r : -r;
                const Vector3 top = run[i] + r * off + Vector3{0, kKerb, 0};
                const int ia = m.vertex(top, face), ib = m.vertex(top - Vector3{0, kKerb + 0.1f, 0}, face);
                if (pa >= 0) m.quadFacing(1, pa, ia, ib, pb, face);
                pa = ia;
                pb = ib;
            }
        }
    }
    return m;
}

MeshBuilder TownBuilder::buildingMesh(int quadrant) const {
    MeshBuilder m(5);
    // Each quadrant has its own seed, so a change to the buildings of one doesn't disturb the
    // random details of the other three.
    Rng rng(7300 + static_cast<uint64_t>(quadrant));
    for (const Building& b : buildings_)
        if (quadrantOf(b.ground) == quadrant)
            PropMeshes::building(m, b.ground, b.ground.y - 0.4f, b.size, b.yaw, b.facade, 4, b.tint, rng);
    return m;
}

MeshBuilder TownBuilder::park() const {
    // 0 grass, 1 stone, 2 bark, 3 leaves, 4 fountain water.
    MeshBuilder m(5);
    // The four lawns run from 3 to 88 m on each axis, which leaves a cross of paths 6 m wide. They
    // lie 2 cm above the block's paving so that the two surfaces don't flicker.
    const float y = kKerb + 0.02f, e = 88, path = 3;
    auto uv = [](Vector3 p) { return Vector2{p.x / 4, p.z / 4}; };
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
            const float x0 = sx < 0 ? -e : path, x1 = sx < 0 ? -path : e, z0 = sz < 0 ? -e : path,
                        z1 = sz < 0 ? -path : e;
            const Vector3 a{x0, y, z0}, b{x0, y, z1}, c{x1, y, z1}, d{x1, y, z0};
            m.flatQuad(0, a, b, c, d, kUp, uv(a), uv(b), uv(c), uv(d));
        }
    m.cylinder(1, {0, kKerb, 0}, 7.0f, 7.0f, 0.7f, 32, Color::white(), false);
    // The rim is a cylinder just 1 cm tall whose radius shrinks from 7.0 to 6.4, in effect a flat
    // ring. It ends at 0.69 + 0.01 = 0.70, level with the basin wall, and the water inside stands
    // 15 cm lower.
    m.cylinder(1, {0, kKerb + 0.69f, 0}, 7.0f, 6.4f, 0.01f, 32);
    m.cylinder(4, {0, kKerb, 0}, 6.4f, 6.4f, 0.55f, 32, Color::white(), true);
    m.cylinder(1, {0, kKerb, 0}, 0.8f, 0.6f, 3.2f, 12);
    m.cylinder(1, {0, kKerb + 3.2f, 0}, 2.0f, 1.2f, 0.3f, 16);
    Rng rng(7401);
    for (int i = 0; i < 44; ++i) {
        const float x = rng.range(-82, 82), z = rng.range(-82, 82);
        // Skipped tries aren't repeated, so fewer than 44 trees may stand. The 10 m strip keeps
        // trees off the paths, the benches and the fountain, whose radius is 7 m.
        if (std::abs(x) < 10 || std::abs(z) < 10) continue;
        const Color leaf = lerpColor({0.28f, 0.5f, 0.18f, 1}, {0.45f, 0.58f, 0.2f, 1}, rng.uniform());
        // The final 2 shifts the tree's material slots: its bark and leaves, slots 0 and 1, become
        // slots 2 and 3 of the park mesh.
        m.append(PropMeshes::tree(1, rng.range(7, 12), leaf), {x, kKerb, z},
                 Quaternion::euler(0, rng.range(0, 360), 0), Vector3::one(), Color::white(), 2);
    }
    for (float d : {-40.0f, -20.0f, 20.0f, 40.0f})
        for (int s = -1; s <= 1; s += 2) {
            m.box(1, {d, kKerb + 0.45f, static_cast<float>(s) * 4.8f}, {2.0f, 0.12f, 0.6f},
                  Quaternion::identity(), {0.55f, 0.4f, 0.25f, 1});
            m.box(1, {static_cast<float>(s) * 4.8f, kKerb + 0.45f, d}, {0.6f, 0.12f, 2.0f},
                  Quaternion::identity(), {0.55f, 0.4f, 0.25f, 1});
        }
    return m;
}

MeshBuilder TownBuilder::furniture() const {
    MeshBuilder m(1);
    const MeshBuilder lamp = PropMeshes::lampPost(8.0f, false);
    // Lamps along every street, on the block edges, arms reaching over the road.
    for (const Edge& e : edges_) {
        // The extra 4 m at both ends keeps lamps away from the junction corners, where the traffic
        // lights stand 0.8 m off the street edges. A street too short for this gives an empty line
        // and no lamps.
        const std::vector<Vector3> p = resample(trimmed(e.points, trim(e.a) + 4, trim(e.b) + 4), 32.0f);
        for (size_t i = 0; i < p.size(); ++i) {
            const Vector3 t = tangentAt(p, i), r = rightOf(t);
            for (int side = -1; side <= 1; side += 2) {
                if (e.b >= 15 && side < 0) continue; // side streets: one side only
                const Vector3 base =
                    p[i] + r * ((kStreetHalf + 0.8f) * static_cast<float>(side)) + Vector3{0, kKerb, 0};
                // The lamp's arm is its local +x: turn it towards the road.
                m.append(lamp, base, Quaternion::euler(0, yawOf(r * static_cast<float>(-side)) - 90.0f, 0));
            }
        }
    }
    // Traffic lights on the corners of the inner crossings.
    const Color pole{0.2f, 0.22f, 0.24f, 1};
    for (int n = 11; n <= 14; ++n) {
        const Vector3 c = nodes_[static_cast<size_t>(n)].position;
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                const Vector3 base = c + Vector3{(kStreetHalf + 0.8f) * static_cast<float>(sx), kKerb,
                                                 (kStreetHalf + 0.8f) * static_cast<float>(sz)};
                m.cylinder(0, base, 0.09f, 0.08f, 3.4f, 8, pole);
                m.box(0, base + Vector3{0, 3.0f, 0}, {0.35f, 1.0f, 0.35f}, Quaternion::identity(), pole);
                const Color lights[3] = {
                    {0.9f, 0.1f, 0.1f, 1}, {0.95f, 0.75f, 0.1f, 1}, {0.1f, 0.85f, 0.3f, 1}};
                for (int k = 0; k < 3; ++k)
                    m.box(0,
                          base + Vector3{0, 3.3f - 0.3f * static_cast<float>(k),
                                         -0.18f * static_cast<float>(sz)},
                          {0.2f, 0.2f, 0.05f}, Quaternion::identity(), lights[k]);
            }
    }
    // The petrol station canopy.
    const Color white{0.95f, 0.95f, 0.95f, 1}, red{0.85f, 0.12f, 0.1f, 1};
    // The heights stack: pillars from 0 to 5.0, the red band from 4.9 to 5.3 and the white slab
    // from 5.3 to 5.9. The pillars reach into the band so no gap shows.
    m.box(0, {-430, 5.6f, 26}, {18, 0.6f, 11}, Quaternion::identity(), white);
    m.box(0, {-430, 5.1f, 26}, {18.1f, 0.4f, 11.1f}, Quaternion::identity(), red);
    for (float x : {-437.0f, -423.0f})
        for (float z : {22.0f, 30.0f})
            m.box(0, {x, 2.5f, z}, {0.4f, 5.0f, 0.4f}, Quaternion::identity(), white);
    for (float x : {-434.0f, -426.0f})
        m.box(0, {x, 0.8f, 26}, {0.8f, 1.6f, 0.5f}, Quaternion::identity(), red);
    return m;
}

// Height of the ground at any point, also outside the terrain grid, which the normals at its
// border need. The town is flat at -0.05, just under the roads. From x = 380 the shore falls by 3
// % up to the coast and by 8 % after it, down to -9 at most.
float TownBuilder::groundHeight(float x, float z) const {
    float h = -0.05f;
    if (x > 380) h -= (std::min(x, kCoastX) - 380.0f) * 0.03f;
    if (x > kCoastX) h -= (x - kCoastX) * 0.08f;
    h = std::max(h, -9.0f);
    const float r = std::max(std::abs(x), std::abs(z));
    // Hills begin 470 m from the centre, outside the streets and the turning circles, and are full
    // at 780 m. The second factor fades them out between x = 330 and 430, so none rise along the
    // coast or out of the sea.
    const float hills = smoothstep(470.0f, 780.0f, r) * (1.0f - smoothstep(330.0f, 430.0f, x));
    h += hills * (15.0f + 55.0f * Noise::fbm2(x / 320.0f, z / 320.0f, 4, 7501u));
    return h;
}

MeshBuilder TownBuilder::terrain() const {
    MeshBuilder m(1);
    const float step = 16.0f, x0 = -912, x1 = 1296, z0 = -912, z1 = 912;
    // The extents are whole multiples of the step, 2208 / 16 = 138 and 1824 / 16 = 114, so the
    // conversion to int loses nothing. Other bounds that don't divide evenly would cut the grid
    // short.
    const int nx = static_cast<int>((x1 - x0) / step), nz = static_cast<int>((z1 - z0) / step);
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            const float x = x0 + step * static_cast<float>(i), z = z0 + step * static_cast<float>(j);
            const float y = groundHeight(x, z);
            const Vector3 dx{2, groundHeight(x + 1, z) - groundHeight(x - 1, z), 0};
            const Vector3 dz{0, groundHeight(x, z + 1) - groundHeight(x, z - 1), 2};
            // The normal comes from height differences over 2 m around the vertex, not from the 16
            // m triangles. The order of the cross product gives a y of 4 before normalising, so it
            // points up.
            Vector3 n = Vector3::cross(dz, dx).normalized();
            if (n.y < 0) n = -n;
            Color col = lerpColor({0.32f, 0.5f, 0.2f, 1}, {0.46f, 0.58f, 0.25f, 1},
                                  Noise::fbm2(x / 80, z / 80, 3, 7502u));
            // The tints are layered, each over the last: rock on slopes between about 26 and 41
            // degrees, sand towards the shore, a dull bed under water, and then a haze that
            // reaches half strength 900 m out. The haze must come last so that it covers the
            // others too.
            col = lerpColor(col, {0.5f, 0.47f, 0.4f, 1}, smoothstep(0.9f, 0.75f, n.y));
            if (x > 370 && y > -2.5f) col = lerpColor(col, {0.82f, 0.76f, 0.56f, 1}, smoothstep(370, 395, x));
            if (y < kWaterY) col = lerpColor(col, {0.45f, 0.42f, 0.32f, 1}, 0.7f);
            col = lerpColor(col, {0.6f, 0.69f, 0.76f, 1},
                            smoothstep(600.0f, 900.0f, std::max(std::abs(x), std::abs(z))) * 0.5f);
            m.vertex({x, y, z}, n, {x / 6, z / 6}, col);
        }
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Vertices are stored row by row with nx + 1 in each, so a + nx + 1 is the vertex one
            // row further on. The sea uses the same layout with its own n.
            const int a = j * (nx + 1) + i;
            m.quadFacing(0, a, a + 1, a + nx + 2, a + nx + 1, kUp);
        }
    return m;
}

MeshBuilder TownBuilder::sea() const {
    MeshBuilder m(1);
    // The sheet starts 20 m before the shore begins to fall and reaches past the terrain's edges
    // in +x and in both z directions, so its own borders stay out of sight of the beach.
    const float x0 = 360, x1 = 1500, z0 = -1100, z1 = 1100;
    const int n = 6;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const Vector3 p{x0 + (x1 - x0) * static_cast<float>(i) / n, kWaterY,
                            z0 + (z1 - z0) * static_cast<float>(j) / n};
            m.vertex(p, kUp, {p.x / 20, p.z / 20});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            m.quadFacing(0, a, a + 1, a + n + 2, a + n + 1, kUp);
        }
    return m;
}

// ---------------------------------------------------------------------------------------------------
// Lanes and output

void TownBuilder::buildLanes() {
    // For each node, the lanes that arrive and the lanes that leave. They are filled while the
    // roads are added and used afterwards to link lanes through the joints.
    std::vector<std::vector<std::pair<int, int>>> in(nodes_.size()), out(nodes_.size()); // (road, lane)
    for (size_t i = 0; i < edges_.size(); ++i) {
        const Edge& e = edges_[i];
        const std::string name = "Street" + std::to_string(e.a) + "-" + std::to_string(e.b);
        const int road = lanes_.addRoad(name, e.ring ? 35.0f : 30.0f);
        for (int dir = 1; dir >= -1; dir -= 2) {
            const int from = dir > 0 ? e.a : e.b, to = dir > 0 ? e.b : e.a;
            std::vector<Vector3> pts = resample(laneLine(from, to, trim(from), trim(to)), 10.0f);
            const int lane = lanes_.addLane(road, dir, 3.5f, std::move(pts));
            out[static_cast<size_t>(from)].push_back({road, lane});
            in[static_cast<size_t>(to)].push_back({road, lane});
        }
    }
    for (size_t n = 0; n < nodes_.size(); ++n) {
        const bool end = nodes_[n].kind != Node::Junction;
        const int j = lanes_.addJoint(end ? "uturn" : "junction", nodes_[n].position);
        for (auto& [ri, li] : in[n])
            for (auto& [ro, lo] : out[n]) {
                // At a crossing each arriving lane is linked to the leaving lanes of the other
                // roads, so an inner crossing with four roads gets 4 x 3 = 12 links. A dead end or
                // the plaza has a single road, and its one link is the turn back.
                if (ri == ro && !end) continue; // no U-turns at crossings
                const int last = static_cast<int>(lanes_.lane(ri, li).points.size()) - 1;
                lanes_.link(j, {ri, li, last}, {ro, lo, 0});
            }
    }
    // The waypoint chains and their branch points, by object name.
    ojson chains = ojson::array(), turns = ojson::array();
    for (size_t c = 0; c < chains_.size(); ++c) {
        ojson pts = ojson::array();
        for (auto& p : chains_[c].points)
            pts.push_back(SceneDoc::vec(p));
        chains.push_back({{"name", "w" + std::to_string(c + 1)}, {"points", pts}});
        for (size_t i = 0; i < chains_[c].points.size(); ++i) {
            // Branch search: points that lead into a node are compared with the other chains. A
            // chain arriving at the same node within 1 m uses the same lane, and if it then leaves
            // by another street, its first waypoint after the node becomes a target to switch to.
            const int node = chains_[c].nodeBefore[i];
            if (node < 0) continue;
            ojson targets = ojson::array();
            for (size_t c2 = 0; c2 < chains_.size(); ++c2) {
                if (c2 == c) continue;
                const Chain& o = chains_[c2];
                for (size_t j = 0; j < o.points.size(); ++j) {
                    if (o.nodeBefore[j] != node ||
                        Vector3::distance(o.points[j], chains_[c].points[i]) > 1.0f)
                        continue;
                    // The other chain's first waypoint past the node.
                    for (size_t k = 1; k < o.points.size(); ++k) {
                        const size_t idx = (j + k) % o.points.size();
                        if (o.nodeAfter[idx] == node) {
                            const size_t mine = (i + 1) % chains_[c].points.size();
                            // Only a real branch: the other chain leaves the node another way.
                            size_t myNext = mine;
                            // Finds this chain's own first waypoint past the node, stepping over
                            // the untagged curve points and wrapping at the loop's end. If the
                            // other chain's waypoint lies within 1 m of it, both take the same
                            // exit and no branch is recorded.
                            for (size_t q = 1; q < chains_[c].points.size(); ++q) {
                                const size_t id = (i + q) % chains_[c].points.size();
                                if (chains_[c].nodeAfter[id] == node) {
                                    myNext = id;
                                    break;
                                }
                            }
                            if (Vector3::distance(o.points[idx], chains_[c].points[myNext]) > 1.0f)
                                targets.push_back("w" + std::to_string(c2 + 1) + "w" +
                                                  std::to_string(idx + 1));
                            break;
                        }
                    }
                }
            }
            if (!targets.empty())
                turns.push_back(
                    {{"from", "w" + std::to_string(c + 1) + "w" + std::to_string(i + 1)}, {"to", targets}});
        }
    }
    lanes_.extra = {{"ways", {{"chains", chains}, {"turns", turns}}}};
}

// Placement has to come before writeTemplate, which reads the buildings and props, and buildLanes
// before the lane document is dumped. Call it once per builder: the lists are appended to, so a
// second run would add everything again.
void TownBuilder::build() {
    placeBuildings();
    placeProps();
    buildLanes();
    writeTemplate();
    out_.writeText("lanes/map2.json", lanes_.dump());
}

void TownBuilder::writeTemplate() {
    SceneDoc doc;
    const int world = doc.add("World");
    const int streets = doc.add("Streets", world);
    for (int q = 0; q < 4; ++q) {
        const std::string name = "map2_roads_" + std::to_string(q);
        writeMesh(name, roads(q));
        const int id = doc.add("Roads" + std::to_string(q), streets);
        doc.setLayer(id, "Road");
        // The material list follows the slot numbers used by roads(): street, junction, asphalt,
        // skirts. This holds for each group below, so a new slot in a mesh method needs its entry
        // here at the same position.
        doc.addStatic(id, name, {"mat_town_street", "mat_junction", "mat_asphalt", "mat_gravel"}, name,
                      colliders_);
    }
    writeMesh("map2_harbour", harbour());
    int id = doc.add("Harbour", world);
    doc.setLayer(id, "Road");
    doc.addStatic(id, "map2_harbour", {"mat_concrete", "mat_concrete"}, "map2_harbour", colliders_);
    writeMesh("map2_blocks", blocks());
    id = doc.add("Sidewalks", world);
    doc.addStatic(id, "map2_blocks", {"mat_sidewalk", "mat_concrete"}, "map2_blocks", colliders_);
    const int bgroup = doc.add("Buildings", world);
    // The four facades come in the order of Building's facade index, 0 to 3. The roof is slot 4,
    // the number buildingMesh passes along.
    const std::vector<std::string> facades = {"mat_facade1", "mat_facade2", "mat_facade3", "mat_facade4",
                                              "mat_roof"};
    for (int q = 0; q < 4; ++q) {
        const std::string name = "map2_buildings_" + std::to_string(q);
        writeMesh(name, buildingMesh(q));
        const int b = doc.add("Buildings" + std::to_string(q), bgroup);
        doc.setLayer(b, "Buildings");
        doc.addStatic(b, name, facades, name, colliders_);
    }
    writeMesh("map2_park", park());
    id = doc.add("Park", world);
    doc.addStatic(id, "map2_park", {"mat_grass", "mat_concrete", "mat_bark", "mat_leaves", "mat_water"},
                  "map2_park", colliders_);
    writeMesh("map2_furniture", furniture());
    id = doc.add("Furniture", world);
    doc.addStatic(id, "map2_furniture", {"mat_painted"}, "map2_furniture", colliders_);
    writeMesh("map2_terrain", terrain());
    id = doc.add("Terrain", world);
    doc.setLayer(id, "Terrain");
    doc.addStatic(id, "map2_terrain", {"mat_ground"}, "map2_terrain", colliders_);
    // Woods on the hills round the town.
    {
        MeshBuilder trees(2), trunks(1);
        Rng rng(7601);
        // The vertex limit is tested before each tree, so the last one may take the mesh a little
        // past 26000. Rejected positions use up a try, so far fewer than 420 trees can result.
        for (int i = 0; i < 420 && trees.vertexCount() < 26000; ++i) {
            const float x = rng.range(-880, 420), z = rng.range(-880, 880);
            const float r = std::max(std::abs(x), std::abs(z));
            const int kind = rng.chance(0.6f) ? 0 : 1;
            const float h = rng.range(7, 14), tint = rng.uniform(), yaw = rng.range(0, 360);
            // All random values for the try are drawn before this test. Moving the tree line
            // therefore adds or removes trees without changing the position or shape of the rest,
            // as long as the vertex limit isn't reached.
            if (r < 480 || x > 360) continue;
            const Color leaf = kind == 0 ? lerpColor({0.16f, 0.34f, 0.17f, 1}, {0.22f, 0.4f, 0.2f, 1}, tint)
                                         : lerpColor({0.3f, 0.5f, 0.18f, 1}, {0.45f, 0.55f, 0.2f, 1}, tint);
            const Vector3 p{x, groundHeight(x, z), z};
            trees.append(PropMeshes::tree(kind, h, leaf), p, Quaternion::euler(0, yaw, 0));
            // Collision uses a plain box per tree, from the ground to 4 m up, in a mesh of its
            // own, so the leaves add nothing to it.
            trunks.box(0, p + Vector3{0, 2, 0}, {0.6f, 4, 0.6f}, Quaternion::identity());
        }
        writeMesh("map2_trees", trees, false);
        writeMesh("map2_treecol", trunks, false);
        id = doc.add("Trees", world);
        doc.addStatic(id, "map2_trees", {"mat_bark", "mat_leaves"}, "map2_treecol", colliders_);
    }
    writeMesh("map2_sea", sea());
    id = doc.add("Sea", world);
    doc.setLayer(id, "Water");
    doc.addMesh(id, "map2_sea", {"mat_water"});

    doc.addProps(world, props_, colliders_);
    out_.writeText("templates/world_map2.json", doc.dump());
}

SceneDoc TownBuilder::scene() const {
    SceneDoc doc;
    doc.add("World");
    // Object 1 is the World added just above, so it must stay the first object in the document.
    // The name matches the template file that writeTemplate writes.
    doc.object(1)["template"] = "world_map2";
    const int light = doc.add("Directional Light", 0, {0, 200, 0}, {52, 140, 0});
    doc.addComponent(light, "Light", {{"type", 1}, {"color", {1.0, 0.97, 0.9, 1.0}}, {"intensity", 1.15}});
    const int sky = doc.add("Sky", 0, {0, -5000, 0});
    doc.setLayer(sky, "Sky");
    doc.addMesh(sky, "sky_dome", {"mat_sky"});

    const int spawns = doc.add("SpawnPoints");
    // Pairs of chain and waypoint index. The waypoint is taken modulo the chain's length, so a
    // shorter route still gives a valid point, though another one. Each spawn faces the next
    // waypoint and so looks in the driving direction.
    const struct { int chain, point; } picks[] = {{0, 2}, {0, 20}, {1, 10}, {2, 3}, {4, 5}, {5, 12}};
    int k = 0;
    for (auto& p : picks) {
        const Chain& c = chains_[static_cast<size_t>(p.chain)];
        const size_t i = static_cast<size_t>(p.point) % c.points.size();
        const Vector3 at = c.points[i], next = c.points[(i + 1) % c.points.size()];
        doc.add("Spawn" + std::to_string(k++), spawns, Vector3{at.x, 0.5f, at.z},
                {0, yawOf(flat(next - at)), 0});
    }

    // The trigger box starts 0.3 m under the water's surface, so wading at the very top doesn't
    // touch it, and ends at -10, below the deepest ground at -9. It begins 2 m beyond the coast
    // line.
    const float top = kWaterY - 0.3f, bottom = -10.0f, x0 = kCoastX + 2, x1 = 1300;
    const int water = doc.add("DeepWater", 0, {(x0 + x1) * 0.5f, (top + bottom) * 0.5f, 0});
    doc.setLayer(water, "Water");
    if (colliders_)
        doc.addComponent(water, "BoxCollider",
                         {{"isTrigger", true}, {"size", SceneDoc::vec({x1 - x0, top - bottom, 1800})}});
    const int ambience = doc.add("SeaAmbience", 0, {420, 5, 0});
    doc.setLayer(ambience, "Ignore Raycast");
    if (colliders_)
        doc.addComponent(ambience, "BoxCollider",
                         {{"isTrigger", true}, {"size", SceneDoc::vec({160, 20, 900})}});
    doc.add("Drifting");
    // Places where the music button is offered (the music player reacts to colliders with this tag).
    const int music = doc.add("MusicZones");
    const struct {
        const char* name;
        Vector3 at;
    } zones[] = {{"Park", {0, 0, 0}}, {"Harbour", {420, 0, 0}}, {"PetrolStation", {-430, 0, 20}}};
    for (auto& z : zones) {
        const int id = doc.add(z.name, music, z.at);
        doc.setTag(id, "checkMusic");
        doc.setLayer(id, "Ignore Raycast");
        // Without colliders the zone objects still exist with their tag and layer; they just have
        // no trigger.
        if (colliders_)
            doc.addComponent(id, "BoxCollider", {{"isTrigger", true}, {"size", SceneDoc::vec({50, 10, 50})}});
    }

    const int traffic = doc.add("WaypointTraffic");
    const int ways = doc.add("Ways", traffic);
    for (size_t c = 0; c < chains_.size(); ++c) {
        const std::string chain = "w" + std::to_string(c + 1);
        const int holder = doc.add(chain, ways);
        const auto& pts = chains_[c].points;
        for (size_t i = 0; i < pts.size(); ++i) {
            // The chains are loops, so the last waypoint faces the first. Points are numbered from
            // 1 in stored order, as the turns written by buildLanes expect.
            const Vector3 next = pts[(i + 1) % pts.size()];
            doc.add(chain + "w" + std::to_string(i + 1), holder, pts[i], {0, yawOf(flat(next - pts[i])), 0});
        }
    }
    return doc;
}

} // namespace contentgen
