/*
 * Turns a CarBodyShape into a mesh with three sub-meshes. build lofts the shell and then the cabin
 * into one Builder, closes the shell's two ends with fans made from the rings the loft hands back,
 * and copies the result into the mesh. Faces are sorted into paint, glass or trim by the direction
 * of their normal. panelMapping places the end panels in the texture, and pointOf reverses that
 * mapping for code that starts from a texel.
 */
#include "tools/cargen/CarBodyMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/cargen/BodyUvLayout.h"

namespace cargen {

using engine::Vector2;
using engine::Vector3;

namespace {

// Collects the geometry of all parts. vertices and uv grow together in add, so one index serves
// both, and parts holds one index list per Part value.
struct Builder {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::array<std::vector<int>, 3> parts;

    int add(Vector3 p, Vector2 t) {
        vertices.push_back(p);
        uv.push_back(t);
        return static_cast<int>(vertices.size()) - 1;
    }
    // A triangle wound clockwise seen from `outward` (the engine's front-face rule).
    void triangle(int part, int a, int b, int c, Vector3 outward) {
        const Vector3 n = Vector3::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // The cross product shows which way the given order faces; swapping two corners reverses
        // it, so callers may pass corners in either order as long as outward is right.
        if (Vector3::dot(n, outward) < 0.0f) std::swap(b, c);
        parts[part].insert(parts[part].end(), {a, b, c});
    }
    Vector3 faceNormal(int a, int b, int c) const {
        return Vector3::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]).normalized();
    }
};

// Ring parameters spaced by arc length, so texels are spread evenly round the section.
std::vector<float> arcLengthU(const std::vector<Vector3>& ring) {
    std::vector<float> u(ring.size(), 0.0f);
    for (size_t i = 1; i < ring.size(); ++i)
        u[i] = u[i - 1] + (ring[i] - ring[i - 1]).magnitude();
    // If all points of a ring coincide the total is zero; dividing by 1 instead leaves every u at
    // 0 rather than NaN.
    const float total = u.back() > 0.0f ? u.back() : 1.0f;
    for (auto& x : u)
        x /= total;
    return u;
}

// A lofted tube: rings of kRing + 1 vertices (the last repeats the first with u = 1) from f0 to f1.
template <class Ring, class Part>
void loft(Builder& b, int rings, float f0, float f1, const engine::Rect& island, Ring ring, Part partOf,
          std::vector<int>* firstRing, std::vector<int>* lastRing) {
    const int k = CarBodyMesh::kRing;
    std::vector<int> prev;
    for (int r = 0; r < rings; ++r) {
        // Runs from 0 at the first ring to 1 at the last, so rings must be at least 2 to avoid
        // dividing by zero.
        const float a = static_cast<float>(r) / (rings - 1);
        const float f = f0 + (f1 - f0) * a;
        std::vector<Vector3> pts;
        // i % k makes the last point an exact copy of the first, which closes the tube without a
        // rounding gap. It still gets its own vertex, because the seam needs both u = 0 and u = 1.
        for (int i = 0; i <= k; ++i)
            pts.push_back(ring(f, 2.0f * engine::Mathf::PI * (i % k) / k));
        const std::vector<float> u = arcLengthU(pts);
        std::vector<int> cur;
        for (int i = 0; i <= k; ++i)
            cur.push_back(b.add(pts[i], {island.x + island.width * u[i], island.y + island.height * a}));
        if (!prev.empty()) {
            for (int i = 0; i < k; ++i) {
                const int p0 = prev[i], p1 = prev[i + 1], c0 = cur[i], c1 = cur[i + 1];
                const Vector3 mid = (b.vertices[p0] + b.vertices[c1]) * 0.5f;
                // A point halfway between the ring's lowest and highest points, at the same z as
                // mid, so outward points straight away from the tube's middle within the
                // cross-section.
                const Vector3 axis{0.0f, 0.5f * (ring(f, engine::Mathf::PI).y + ring(f, 0.0f).y), mid.z};
                const Vector3 outward = mid - axis;
                // The normal is turned outward before partOf sees it, since partOf judges by the
                // sign and size of n.y. Both triangles of the quad take the part chosen here, so
                // material borders follow quad edges.
                Vector3 n = b.faceNormal(p0, c0, p1);
                if (Vector3::dot(n, outward) < 0.0f) n = n * -1.0f;
                const int part = partOf(n);
                b.triangle(part, p0, c0, p1, outward);
                b.triangle(part, p1, c0, c1, outward);
            }
        }
        if (r == 0 && firstRing) *firstRing = cur;
        if (r == rings - 1 && lastRing) *lastRing = cur;
        prev = cur;
    }
}

// Closes an end of the shell with a fan, mapped flat into its island.
void cap(Builder& b, const std::vector<int>& ring, const CarBodyMesh::PanelMapping& map, Vector3 outward) {
    const int k = CarBodyMesh::kRing;
    // The mean of the k distinct ring points; the repeated last one is left out, as it would pull
    // the centre towards the seam.
    Vector3 centre;
    for (int i = 0; i < k; ++i)
        centre = centre + b.vertices[ring[i]] / static_cast<float>(k);
    const int c = b.add(centre, map.uvOf(centre));
    // The rim is added again at the same positions because these vertices need panel UVs, while
    // the shell's own carry side UVs.
    std::vector<int> own;
    for (int i = 0; i < k; ++i)
        own.push_back(b.add(b.vertices[ring[i]], map.uvOf(b.vertices[ring[i]])));
    for (int i = 0; i < k; ++i)
        b.triangle(CarBodyMesh::Paint, c, own[i], own[(i + 1) % k], outward);
}

} // namespace

Vector2 CarBodyMesh::PanelMapping::uvOf(Vector3 p) const {
    const float x = mirrorX ? xmax - p.x : p.x - xmin;
    return {ox + scale * x, oy + scale * (p.y - ymin)};
}

Vector3 CarBodyMesh::PanelMapping::pointOf(Vector2 uv) const {
    const float x = (uv.x - ox) / scale;
    return {mirrorX ? xmax - x : xmin + x, ymin + (uv.y - oy) / scale, 0.0f};
}

CarBodyMesh::PanelMapping CarBodyMesh::panelMapping(const CarBodyShape& shape, bool front) {
    PanelMapping m;
    const float f = front ? 1.0f : 0.0f;
    const engine::Rect island = front ? BodyUvLayout::front : BodyUvLayout::rear;
    m.xmin = -shape.halfWidth(f), m.xmax = shape.halfWidth(f);
    m.ymin = shape.bottom(f), m.ymax = shape.top(f);
    // Seen from the front the car's left (-x) is on the viewer's right, so the nose panel mirrors.
    m.mirrorX = front;
    // One scale for both axes, so the panel keeps its proportions in the texture.
    m.scale = std::min(island.width / (m.xmax - m.xmin), island.height / (m.ymax - m.ymin));
    // Centres the panel on the axis that has room to spare. For the hatchback's nose, 1.376 wide
    // and 0.33 high, width limits the scale to about 0.334; the height then fills 0.110 of 0.18,
    // and oy becomes about 0.845.
    m.ox = island.x + 0.5f * (island.width - m.scale * (m.xmax - m.xmin));
    m.oy = island.y + 0.5f * (island.height - m.scale * (m.ymax - m.ymin));
    return m;
}

std::array<int, 3> CarBodyMesh::subMeshOrder(int materialIndex) {
    // Paint goes to materialIndex; glass and trim fill the other two slots in order.
    std::array<int, 3> order{};
    // The second modulo brings negative values into range as well: -1 gives 2.
    const int p = ((materialIndex % 3) + 3) % 3;
    order[Paint] = p;
    int next = 0;
    for (int part : {Glass, Trim}) {
        // Skips the slot paint has taken. With materialIndex 1, paint gets 1, glass 0 and trim 2.
        if (next == p) ++next;
        order[part] = next++;
    }
    return order;
}

std::shared_ptr<engine::Mesh> CarBodyMesh::build(const CarBodyShape& shape) {
    Builder b;
    const CarSpec& s = shape.spec();
    std::vector<int> tailRing, noseRing;
    // Faces tilted more than about 37 degrees below horizontal count as underside. The end rings
    // are kept because the caps below are built from them.
    loft(
        b, kShellRings, 0.0f, 1.0f, BodyUvLayout::side, [&](float f, float t) { return shape.shell(f, t); },
        [](Vector3 n) { return n.y < -0.6f ? Trim : Paint; }, &tailRing, &noseRing);
    loft(
        b, kCabinRings, s.cabinStart, s.cabinEnd, BodyUvLayout::cabin,
        [&](float f, float t) { return shape.cabin(f, t); },
        // The roof carries paint; the windows round it are glass.
        [](Vector3 n) { return n.y > 0.8f ? Paint : Glass; }, nullptr, nullptr);
    cap(b, noseRing, panelMapping(shape, true), {0, 0, 1});
    cap(b, tailRing, panelMapping(shape, false), {0, 0, -1});

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "carbody" + std::to_string(s.index);
    mesh->setVertices(b.vertices);
    mesh->setUv(b.uv);
    const auto order = subMeshOrder(s.materialIndex);
    mesh->setSubMeshCount(3);
    for (int part : {Paint, Glass, Trim})
        mesh->setTriangles(b.parts[part], order[part]);
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

} // namespace cargen
