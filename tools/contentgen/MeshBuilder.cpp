/*
 * Collects vertices and triangle indices for a mesh, offers shapes built from them, and writes the
 * result as JSON. The shapes all end in vertex() and triangle(): vertex() keeps positions,
 * normals, uvs and colours the same length, and triangle() files indices under a submesh. Callers
 * give a facing direction instead of working out the winding, and the facing helpers order the
 * corners to match. Flat shapes are cut into smaller cells when maxEdge is positive, so it must be
 * set before they are added.
 */
#include "tools/contentgen/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/contentgen/ContentOutput.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// A vector too short to have a direction becomes straight up, which avoids a division by zero and
// keeps NaN out of the normals.
Vector3 normalised(Vector3 v) {
    const float m = v.magnitude();
    return m > 1e-12f ? v / m : Vector3::up();
}

// Shortest fixed-point form: "1.5" not "1.500", "0" not "-0.000".
void appendNumber(std::string& out, float v, int decimals) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    if (n <= 0) {
        out += '0';
        return;
    }
    char* end = buf + n;
    // Zeros are stripped just when there is a decimal point; otherwise "10" printed with no
    // decimals would shrink to "1". "10.000" loses its zeros and then the bare point, leaving
    // "10".
    if (std::find(buf, end, '.') != end) {
        while (end > buf && end[-1] == '0')
            --end;
        if (end > buf && end[-1] == '.') --end;
    }
    const size_t len = static_cast<size_t>(end - buf);
    // A small negative such as -0.0004 prints as "-0.000" at three decimals and is stripped to
    // "-0", which is turned into "0" here.
    if (len == 0 || (len == 2 && buf[0] == '-' && buf[1] == '0'))
        out.push_back('0');
    else
        out.append(buf, len);
}

// Starts with a comma, so it must follow a member already written. The callback appends one
// element's text itself; the separators are added here.
template <class F> void appendList(std::string& out, const char* key, size_t count, F&& each) {
    out += ",\n\"";
    out += key;
    out += "\":[";
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        each(i);
    }
    out += ']';
}

} // namespace

// At least one submesh exists from the start, even for a count of zero or less.
MeshBuilder::MeshBuilder(int subMeshCount) : subMeshes(static_cast<size_t>(std::max(1, subMeshCount))) {}

// Appends without looking for an equal vertex, so shapes that need hard edges get separate normals
// at a shared corner. The normal may have any length. The returned index stays valid because the
// builder only appends.
int MeshBuilder::vertex(Vector3 p, Vector3 n, Vector2 uv, Color c) {
    positions.push_back(p);
    normals.push_back(normalised(n));
    uvs.push_back(uv);
    colors.push_back(c);
    return static_cast<int>(positions.size()) - 1;
}

void MeshBuilder::triangle(int sub, int a, int b, int c) {
    // Submeshes come into being on first use. Using 3 when just 0 exists also creates 1 and 2,
    // which stay empty but keep their places in the output.
    if (sub >= subMeshCount()) subMeshes.resize(static_cast<size_t>(sub) + 1);
    auto& t = subMeshes[static_cast<size_t>(sub)];
    t.push_back(a);
    t.push_back(b);
    t.push_back(c);
}

// Keeps the order a, b, c when the cross product of (b - a) and (c - a) points along facing, and
// swaps b and c otherwise. For a at the origin, b at (0, 0, 1) and c at (1, 0, 0) the product is
// (0, 1, 0), so facing up keeps the order and facing down swaps it. A zero product keeps the order
// too.
void MeshBuilder::triangleFacing(int sub, int a, int b, int c, Vector3 facing) {
    const Vector3 pa = positions[static_cast<size_t>(a)], pb = positions[static_cast<size_t>(b)],
                  pc = positions[static_cast<size_t>(c)];
    if (Vector3::dot(Vector3::cross(pb - pa, pc - pa), facing) >= 0)
        triangle(sub, a, b, c);
    else
        triangle(sub, a, c, b);
}

// The corners must run around the outline, not zigzag, because the diagonals a-c and b-d decide
// the winding. Both windings split the quad along a-c.
void MeshBuilder::quadFacing(int sub, int a, int b, int c, int d, Vector3 facing) {
    const Vector3 pa = positions[static_cast<size_t>(a)], pb = positions[static_cast<size_t>(b)],
                  pc = positions[static_cast<size_t>(c)], pd = positions[static_cast<size_t>(d)];
    // Judge the winding on the whole quad, so a sliver half cannot flip it.
    const Vector3 n = Vector3::cross(pc - pa, pd - pb);
    if (Vector3::dot(n, facing) >= 0) {
        triangle(sub, a, b, c);
        triangle(sub, a, c, d);
    } else {
        triangle(sub, a, c, b);
        triangle(sub, a, d, c);
    }
}

// Adds a quad with its own vertices and a single normal, so it never shares shading with its
// neighbours. With maxEdge 5, a 12 by 4 quad gets 3 by 1 cells: 8 vertices and 6 triangles.
void MeshBuilder::flatQuad(int sub, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing, Vector2 ua,
                           Vector2 ub, Vector2 uc, Vector2 ud, Color col) {
    Vector3 n = Vector3::cross(c - a, d - b);
    if (Vector3::dot(n, facing) < 0) n = -n;
    // A quad without area has no normal of its own. Taking facing here matters because vertex()
    // would otherwise fall back to up.
    if (n.magnitude() < 1e-12f) n = facing;
    // Cells along a-b (and d-c) and along a-d (and b-c), each side at most maxEdge long.
    const float limit = maxEdge > 0 ? maxEdge : 1e30f;
    // The longer of two opposite sides sets the count, so the shorter one meets the limit as well.
    // The outer max keeps one cell when a side has no length.
    const int nu = std::max(
        1, static_cast<int>(std::ceil(std::max(Vector3::distance(a, b), Vector3::distance(d, c)) / limit)));
    const int nv = std::max(
        1, static_cast<int>(std::ceil(std::max(Vector3::distance(a, d), Vector3::distance(b, c)) / limit)));
    const int first = static_cast<int>(positions.size());
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(nu),
                        t = static_cast<float>(j) / static_cast<float>(nv);
            // Blends along a-b and d-c by s, then between those by t, so the four corners are hit
            // exactly and the uvs follow the same weights.
            const Vector3 p = (a * (1 - s) + b * s) * (1 - t) + (d * (1 - s) + c * s) * t;
            const Vector2 uv = (ua * (1 - s) + ub * s) * (1 - t) + (ud * (1 - s) + uc * s) * t;
            vertex(p, n, uv, col);
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // Rows are nu + 1 vertices apart. With nu = 3 and first = 0, the first cell uses 0, 1,
            // 5 and 4, which runs around its outline as quadFacing needs.
            const int k = first + j * (nu + 1) + i;
            quadFacing(sub, k, k + 1, k + nu + 2, k + nu + 1, n);
        }
}

// Splits the triangle into k rows, where k is the longest side divided by maxEdge, rounded up.
// That gives (k + 1)(k + 2) / 2 vertices and k * k triangles: a longest side of 12 with maxEdge 5
// makes k = 3, so 10 vertices and 9 triangles.
void MeshBuilder::flatTriangle(int sub, Vector3 a, Vector3 b, Vector3 c, Vector3 facing, Vector2 ua,
                               Vector2 ub, Vector2 uc, Color col) {
    Vector3 n = Vector3::cross(b - a, c - a);
    if (Vector3::dot(n, facing) < 0) n = -n;
    if (n.magnitude() < 1e-12f) n = facing;
    const float limit = maxEdge > 0 ? maxEdge : 1e30f;
    const float longest =
        std::max({Vector3::distance(a, b), Vector3::distance(b, c), Vector3::distance(c, a)});
    const int k = std::max(1, static_cast<int>(std::ceil(longest / limit)));
    // Rows of points from a (row 0) to the b-c side (row k), row r holding r + 1 points.
    std::vector<int> prev;
    for (int r = 0; r <= k; ++r) {
        std::vector<int> row;
        for (int q = 0; q <= r; ++q) {
            // Row r has moved r / k of the way from a, and q shares that part out between b and c.
            // For k = 3, r = 2, q = 1 the three weights are a third each, the centre. Row 0 is
            // handled apart because q / r would divide by zero.
            const float wb = r ? static_cast<float>(r) / k * (1.0f - static_cast<float>(q) / r) : 0.0f;
            const float wc = r ? static_cast<float>(r) / k * (static_cast<float>(q) / r) : 0.0f;
            const float wa = 1.0f - wb - wc;
            row.push_back(vertex(a * wa + b * wb + c * wc, n, ua * wa + ub * wb + uc * wc, col));
        }
        // Each step joins two points of this row to one of the previous row, then fills the gap
        // with the reverse triangle where the previous row has a next point. Row 0 has a single
        // point and adds no triangle.
        for (int q = 0; q + 1 < static_cast<int>(row.size()); ++q) {
            triangleFacing(sub, row[static_cast<size_t>(q)], row[static_cast<size_t>(q) + 1],
                           prev.empty() ? row[0] : prev[static_cast<size_t>(q)], n);
            if (q + 1 < static_cast<int>(prev.size()))
                triangleFacing(sub, prev[static_cast<size_t>(q)], row[static_cast<size_t>(q) + 1],
                               prev[static_cast<size_t>(q) + 1], n);
        }
        prev = std::move(row);
    }
}

// Builds six separate flatQuad faces, so edges stay hard and maxEdge applies. Each face's uvs
// start at 0 and span its size divided by metresPerUv: a 4 long side at 2 per uv runs from 0 to 2.
// Zero or less means one unit per uv.
void MeshBuilder::box(int sub, Vector3 centre, Vector3 size, Quaternion rot, Color col, float metresPerUv) {
    const Vector3 axes[3] = {rot * Vector3::right(), rot * Vector3::up(), rot * Vector3::forward()};
    const float half[3] = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    const float k = metresPerUv > 0 ? 1.0f / metresPerUv : 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes span the face; for axis 0 they are 1 and 2. They keep their direction
        // on both opposite faces, so the winding depends on the normal passed as facing.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            const Vector3 n = axes[axis] * static_cast<float>(sgn);
            const Vector3 fc = centre + n * half[axis];
            const Vector3 du = axes[u] * half[u], dv = axes[v] * half[v];
            const float su = 2 * half[u] * k, sv = 2 * half[v] * k;
            flatQuad(sub, fc - du - dv, fc + du - dv, fc + du + dv, fc - du + dv, n, {0, 0}, {su, 0},
                     {su, sv}, {0, sv}, col);
        }
    }
}

// Stands on base and grows along +y, as a cylinder, a tapered tube or a cone. Side uvs are
// lengths, not fractions: u follows the circumference of the wider end and v the height.
void MeshBuilder::cylinder(int sub, Vector3 base, float rBottom, float rTop, float height, int sides,
                           Color col, bool caps) {
    sides = std::max(3, sides);
    // Tilts the side normals by the taper. A radius going from 1 to 0 over height 1 gives slope 1,
    // a normal 45 degrees upward; equal radii give 0.
    const float slope = height > 0 ? (rBottom - rTop) / height : 0.0f;
    const int first = static_cast<int>(positions.size());
    const float circumference = 2 * kPi * std::max(rBottom, rTop);
    // Runs to sides inclusive: the last pair repeats the first position but carries the full u, so
    // the texture does not run backwards across the closing side.
    for (int i = 0; i <= sides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float c = std::cos(a), s = std::sin(a);
        const Vector3 n{c, slope, s};
        const float u = circumference * static_cast<float>(i) / static_cast<float>(sides);
        vertex(base + Vector3{c * rBottom, 0, s * rBottom}, n, {u, 0}, col);
        vertex(base + Vector3{c * rTop, height, s * rTop}, n, {u, height}, col);
    }
    for (int i = 0; i < sides; ++i) {
        const int b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        const float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        quadFacing(sub, b0, t0, t1, b1, {std::cos(a), 0, std::sin(a)});
    }
    if (!caps) return;
    for (int end = 0; end < 2; ++end) {
        const float r = end ? rTop : rBottom;
        // The pointed end of a cone has no cap to draw.
        if (r <= 0) continue;
        const Vector3 n = end ? Vector3::up() : Vector3::down();
        const Vector3 c = base + Vector3{0, end ? height : 0.0f, 0};
        // Caps have their own vertices because their normals are vertical while the side normals
        // point outward. Their ring needs no repeated seam point, so the last triangle wraps back
        // to the first by the modulo.
        const int ic = vertex(c, n, {0, 0}, col);
        const int ring = static_cast<int>(positions.size());
        for (int i = 0; i < sides; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            vertex(c + Vector3{std::cos(a) * r, 0, std::sin(a) * r}, n, {std::cos(a) * r, std::sin(a) * r},
                   col);
        }
        for (int i = 0; i < sides; ++i)
            triangleFacing(sub, ic, ring + i, ring + (i + 1) % sides, n);
    }
}

// Walks from the bottom pole to the top in rings, each with a repeated seam vertex so u can reach
// 1. With inward set, both normals and winding turn to face the centre, for a shape seen from
// inside.
void MeshBuilder::ellipsoid(int sub, Vector3 centre, Vector3 radii, int rings, int segments, Color col,
                            bool inward) {
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    const int first = static_cast<int>(positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float lat = -kPi / 2 + kPi * v;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float lon = 2 * kPi * u;
            const Vector3 dir{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            const Vector3 p = centre + Vector3{dir.x * radii.x, dir.y * radii.y, dir.z * radii.z};
            // Dividing by the radii keeps the normal perpendicular to a stretched surface. With
            // radii 2, 1, 1, the direction (0.7, 0.7, 0) gives (0.35, 0.7, 0), leaning toward the
            // flatter side. The lower bound guards against a zero radius.
            const Vector3 n{dir.x / std::max(radii.x, 1e-6f), dir.y / std::max(radii.y, 1e-6f),
                            dir.z / std::max(radii.z, 1e-6f)};
            vertex(p, inward ? -n : n, {u, v}, col);
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = first + r * row + s, b = a + 1, c = a + row + 1, d = a + row;
            const Vector3 mid =
                (positions[static_cast<size_t>(a)] + positions[static_cast<size_t>(c)]) * 0.5f;
            Vector3 out = mid - centre;
            // The same surface direction, but taken from a real position, which already contains
            // the radii once; hence the square.
            out = {out.x / std::max(radii.x * radii.x, 1e-6f), out.y / std::max(radii.y * radii.y, 1e-6f),
                   out.z / std::max(radii.z * radii.z, 1e-6f)};
            const Vector3 facing = inward ? -out : out;
            // Poles collapse one side of their quads; wind each triangle on its own there.
            if (r == 0 || r == rings - 1) {
                triangleFacing(sub, a, b, c, facing);
                triangleFacing(sub, a, c, d, facing);
            } else {
                quadFacing(sub, a, b, c, d, facing);
            }
        }
}

// Copies the other mesh after scaling, rotating and moving it, in that order, and multiplies its
// colours by tint. Submesh s lands in s + subOffset. The source must be another builder, since the
// loop reads its size while this one grows.
void MeshBuilder::append(const MeshBuilder& o, Vector3 offset, Quaternion rot, Vector3 scale, Color tint,
                         int subOffset) {
    const int base = static_cast<int>(positions.size());
    // An odd number of negative scales mirrors the mesh and reverses its winding, so two indices
    // are swapped below. Two negative scales amount to a half turn and need no swap.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    for (size_t i = 0; i < o.positions.size(); ++i) {
        const Vector3 p = rot * Vector3::scale(o.positions[i], scale) + offset;
        const Vector3 n = o.normals[i];
        // Normals take the inverse scale to stay perpendicular when the axes differ. A flattened
        // axis contributes 0 instead of dividing by zero.
        const Vector3 ns{scale.x != 0 ? n.x / scale.x : 0, scale.y != 0 ? n.y / scale.y : 0,
                         scale.z != 0 ? n.z / scale.z : 0};
        vertex(p, rot * ns, o.uvs[i], o.colors[i] * tint);
    }
    for (int s = 0; s < o.subMeshCount(); ++s) {
        const auto& tris = o.subMeshes[static_cast<size_t>(s)];
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            if (mirrored)
                triangle(s + subOffset, base + tris[t], base + tris[t + 2], base + tris[t + 1]);
            else
                triangle(s + subOffset, base + tris[t], base + tris[t + 1], base + tris[t + 2]);
        }
    }
}

size_t MeshBuilder::triangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes)
        n += s.size() / 3;
    return n;
}

std::pair<Vector3, Vector3> MeshBuilder::bounds() const {
    if (positions.empty()) return {Vector3::zero(), Vector3::zero()};
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    // Vertices no triangle uses are counted too.
    Vector3 lo = positions.front(), hi = positions.front();
    for (auto& p : positions) {
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
    }
    return {lo, hi};
}

// Moves what has been added so far; later shapes are not shifted, and normals do not depend on
// position.
void MeshBuilder::translate(Vector3 delta) {
    for (auto& p : positions)
        p += delta;
}

// An empty mesh is reported through fail() with its name, and no file is written for it.
void MeshBuilder::write(ContentOutput& out, const std::string& name, bool withUv) const {
    if (empty()) {
        out.fail("mesh " + name + " came out empty");
        return;
    }
    out.writeText("meshes/" + name + ".json", toJson(withUv));
}

std::string MeshBuilder::toJson(bool withUv) const {
    std::string out;
    out.reserve(positions.size() * 80 + 256);
    out += "{\"format\":\"sideslip-mesh\",\"version\":1";
    // The lists are flat, so the element number splits into vertex and component: 7 is vertex 2,
    // component 1, its y.
    appendList(out, "vertices", positions.size() * 3,
               [&](size_t i) { appendNumber(out, positions[i / 3][static_cast<int>(i % 3)], 3); });
    appendList(out, "normals", normals.size() * 3,
               [&](size_t i) { appendNumber(out, normals[i / 3][static_cast<int>(i % 3)], 3); });
    if (withUv)
        appendList(out, "uv", uvs.size() * 2, [&](size_t i) {
            const Vector2 uv = uvs[i / 2];
            appendNumber(out, i % 2 ? uv.y : uv.x, 4);
        });
    // Colours are left out when every vertex is plain white. A single other colour brings in the
    // whole list, because entries match vertices by position.
    const bool tinted =
        std::any_of(colors.begin(), colors.end(), [](const Color& c) { return !(c == Color::white()); });
    if (tinted)
        appendList(out, "colors", colors.size() * 4, [&](size_t i) {
            const Color c = colors[i / 4];
            const float v[4] = {c.r, c.g, c.b, c.a};
            appendNumber(out, std::clamp(v[i % 4], 0.0f, 1.0f), 3);
        });
    out += ",\n\"subMeshes\":[";
    // Indices are written in submesh order, with an empty submesh kept as [] so that later ones do
    // not change number.
    for (size_t s = 0; s < subMeshes.size(); ++s) {
        if (s) out += ",\n";
        out += '[';
        for (size_t i = 0; i < subMeshes[s].size(); ++i) {
            if (i) out += ',';
            out += std::to_string(subMeshes[s][i]);
        }
        out += ']';
    }
    out += "]}\n";
    return out;
}

} // namespace contentgen
