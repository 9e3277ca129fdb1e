/*
 * Builds two unit-sized meshes by appending vertices and triangles to a Parts buffer, which is
 * turned into an engine mesh as the last step. add() returns the index that tri() and quad() take,
 * so corners are added before the faces that use them. Callers also pass a rough outward direction
 * and the winding is set from it, so corners may be listed in either turning order. The wheel's
 * faces get their own vertices, while the steering wheel's rim shares them between neighbours.
 */
#include "tools/cargen/PartMeshes.h"

#include <cmath>
#include <vector>

namespace cargen {

using engine::Vector2;
using engine::Vector3;

namespace {

// v and uv grow together in add(), so one index serves both. sub holds one index list for each of
// the two sub-meshes that mesh() sets.
struct Parts {
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<std::vector<int>> sub{{}, {}};
    int add(Vector3 p, Vector2 t = {}) {
        v.push_back(p);
        uv.push_back(t);
        return static_cast<int>(v.size()) - 1;
    }
    // A quad a-b-c-d, wound clockwise seen from `outward`.
    void quad(int s, int a, int b, int c, int d, Vector3 outward) {
        tri(s, a, b, c, outward);
        tri(s, a, c, d, outward);
    }
    void tri(int s, int a, int b, int c, Vector3 outward) {
        // A negative dot product means the triangle faces away from outward, and swapping two
        // corners turns it round. With a at the origin, b = (0,0,1) and c = (1,0,0) the cross
        // product is (0,1,0), so an outward of +y keeps the order.
        if (Vector3::dot(Vector3::cross(v[b] - v[a], v[c] - v[a]), outward) < 0) std::swap(b, c);
        sub[s].insert(sub[s].end(), {a, b, c});
    }
    std::shared_ptr<engine::Mesh> mesh(const char* name) {
        auto m = std::make_shared<engine::Mesh>();
        m->name = name;
        m->setVertices(v);
        m->setUv(uv);
        m->setSubMeshCount(2);
        m->setTriangles(sub[0], 0);
        m->setTriangles(sub[1], 1);
        m->recalculateNormals();
        m->recalculateBounds();
        return m;
    }
};

// Angle 0 is +z and a quarter turn is +y; x runs along the axle.
Vector3 onCircle(float x, float r, float a) {
    return {x, r * std::sin(a), r * std::cos(a)};
}

} // namespace

std::shared_ptr<engine::Mesh> PartMeshes::wheel() {
    Parts p;
    // Keep this a multiple of four: every fourth wedge is a spoke, so 20 wedges of 18 degrees put
    // the spokes 72 degrees apart.
    const int n = 20;
    const float tau = 2.0f * engine::Mathf::PI;
    // Tread: its own vertices per face so the edges stay sharp.
    for (int i = 0; i < n; ++i) {
        const float a0 = tau * i / n, a1 = tau * (i + 1) / n;
        const Vector3 mid = onCircle(0, 1, 0.5f * (a0 + a1));
        p.quad(0, p.add(onCircle(-0.5f, 1, a0)), p.add(onCircle(0.5f, 1, a0)), p.add(onCircle(0.5f, 1, a1)),
               p.add(onCircle(-0.5f, 1, a1)), mid);
    }
    // Sidewalls (tyre, from the tread to the rim) and the rim discs on both faces, slightly inset.
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 out{side, 0, 0};
        for (int i = 0; i < n; ++i) {
            const float a0 = tau * i / n, a1 = tau * (i + 1) / n;
            p.quad(0, p.add(onCircle(0.5f * side, 1, a0)), p.add(onCircle(0.5f * side, 1, a1)),
                   p.add(onCircle(0.46f * side, 0.64f, a1)), p.add(onCircle(0.46f * side, 0.64f, a0)), out);
            // Five bright spokes, dark between them.
            const int part = i % 4 == 0 ? 1 : 0;
            const int c = p.add({0.42f * side, 0, 0});
            p.tri(part, c, p.add(onCircle(0.46f * side, 0.64f, a0)), p.add(onCircle(0.46f * side, 0.64f, a1)),
                  out);
        }
    }
    return p.mesh("carwheel");
}

std::shared_ptr<engine::Mesh> PartMeshes::steeringWheel() {
    Parts p;
    const int n = 24, m = 6;
    const float tau = 2.0f * engine::Mathf::PI;
    const float tube = 0.1f;
    // The rim: a torus round the y axis (the steering column).
    std::vector<std::vector<int>> ring(n + 1, std::vector<int>(m + 1));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            // The modulo puts the closing row exactly on the first one, so rounding leaves no
            // crack, though that row still has its own vertices.
            const float a = tau * (i % n) / n, b = tau * (j % m) / m;
            const float r = 1.0f + tube * std::cos(b);
            ring[i][j] = p.add({r * std::cos(a), tube * std::sin(b), r * std::sin(a)});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const float a = tau * (i + 0.5f) / n, b = tau * (j + 0.5f) / m;
            const Vector3 outward{std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
            p.quad(0, ring[i][j], ring[i + 1][j], ring[i + 1][j + 1], ring[i][j + 1], outward);
        }
    // Hub and three spokes as flat plates facing the driver (+y), drawn bright.
    const float angles[3] = {-1.5708f, 0.52f, 2.62f};
    // About -90, 30 and 150 degrees, so the spokes stand 120 degrees apart with one along -z. They
    // end at 0.95, inside the rim's tube, which starts at 0.9.
    for (float a : angles) {
        const Vector3 dir{std::cos(a), 0, std::sin(a)};
        const Vector3 across{-dir.z, 0, dir.x};
        const Vector3 o{0, 0.02f, 0};
        p.quad(1, p.add(o + across * 0.08f), p.add(o - across * 0.08f),
               p.add(o + dir * 0.95f - across * 0.06f), p.add(o + dir * 0.95f + across * 0.06f), {0, 1, 0});
    }
    const int hub = p.add({0, 0.04f, 0});
    for (int i = 0; i < 12; ++i) {
        const float a0 = tau * i / 12, a1 = tau * (i + 1) / 12;
        p.tri(1, hub, p.add({0.25f * std::cos(a0), 0.03f, 0.25f * std::sin(a0)}),
              p.add({0.25f * std::cos(a1), 0.03f, 0.25f * std::sin(a1)}), {0, 1, 0});
    }
    return p.mesh("steeringwheel");
}

} // namespace cargen
