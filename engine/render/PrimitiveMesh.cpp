/*
 * Builds four ready-made shapes in code and returns each as a new Mesh. A shape function fills
 * parallel arrays of positions, normals and uvs plus a triangle index list, then hands them to
 * build(). That step corrects the triangle winding from the normals before it fills the Mesh, so a
 * shape needs right normals but may list its corners in either order.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>

namespace engine {
namespace {

// Makes every triangle wind clockwise seen from the side its vertex normals face.
void windToNormals(const std::vector<Vector3>& pos, const std::vector<Vector3>& nrm, std::vector<int>& tris) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        // With clockwise front faces this cross product points out of the front. The quad's first
        // triangle gives (0,0,-1), the same way as its normals, so it stays; a negative dot
        // product means the triangle faces backwards, and swapping two corners turns it round.
        Vector3 f = Vector3::cross(pos[b] - pos[a], pos[c] - pos[a]);
        if (Vector3::dot(f, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(tris[i + 1], tris[i + 2]);
    }
}

std::shared_ptr<Mesh> build(const char* name, std::vector<Vector3> pos, std::vector<Vector3> nrm,
                            std::vector<Vector2> uv, std::vector<int> tris) {
    windToNormals(pos, nrm, tris);
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->setVertices(std::move(pos));
    m->setNormals(std::move(nrm));
    m->setUv(std::move(uv));
    m->setTriangles(std::move(tris));
    return m;
}

} // namespace

std::shared_ptr<Mesh> PrimitiveMesh::cube() {
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const Vector3& n : normals) {
        // The top and bottom faces have normals along y, where a y up vector would make the cross
        // product zero and collapse the face, so they use z instead.
        Vector3 up = std::fabs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        Vector3 right = Vector3::cross(n, up); // seen from the front: right, up
        Vector3 c = n * 0.5f;
        int base = static_cast<int>(pos.size());
        pos.push_back(c - right * 0.5f - up * 0.5f);
        pos.push_back(c - right * 0.5f + up * 0.5f);
        pos.push_back(c + right * 0.5f + up * 0.5f);
        pos.push_back(c + right * 0.5f - up * 0.5f);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        for (int k = 0; k < 4; ++k)
            nrm.push_back(n);
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return build("Cube", pos, nrm, uv, tris);
}

std::shared_ptr<Mesh> PrimitiveMesh::sphere(int lon, int lat) {
    // Three segments round and two from pole to pole are the fewest that still enclose a volume.
    lon = std::max(lon, 3);
    lat = std::max(lat, 2);
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    for (int j = 0; j <= lat; ++j) {
        float v = static_cast<float>(j) / lat;
        float theta = (v - 0.5f) * Mathf::PI;
        // Runs to lon inclusive: the last column repeats the first one's positions with u = 1
        // instead of 0, so the texture does not run backwards across the seam. The default 24 x 16
        // sphere has 25 * 17 = 425 vertices.
        for (int i = 0; i <= lon; ++i) {
            float u = static_cast<float>(i) / lon;
            float phi = u * 2.0f * Mathf::PI;
            Vector3 n(std::cos(theta) * std::sin(phi), std::sin(theta), std::cos(theta) * std::cos(phi));
            pos.push_back(n * 0.5f);
            nrm.push_back(n);
            uv.push_back({u, v});
        }
    }
    for (int j = 0; j < lat; ++j)
        for (int i = 0; i < lon; ++i) {
            int a = j * (lon + 1) + i, b = a + 1, c = a + lon + 1, d = c + 1;
            // In the bottom row a and b are both the pole, and in the top row c and d are, so the
            // triangle using both would have no area and is left out.
            if (j > 0) tris.insert(tris.end(), {a, c, b});
            if (j < lat - 1) tris.insert(tris.end(), {b, c, d});
        }
    return build("Sphere", pos, nrm, uv, tris);
}

std::shared_ptr<Mesh> PrimitiveMesh::quad() {
    return build("Quad", {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},
                 {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
                 {0, 1, 2, 0, 2, 3});
}

std::shared_ptr<Mesh> PrimitiveMesh::plane() {
    const int cells = 10;
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            // Eleven points a side, from -5 to 5 in steps of 1, bound the ten cells.
            pos.push_back({-5.0f + i, 0, -5.0f + j});
            nrm.push_back({0, 1, 0});
            uv.push_back({static_cast<float>(i) / cells, static_cast<float>(j) / cells});
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            tris.insert(tris.end(), {a, c, d, a, d, b});
        }
    return build("Plane", pos, nrm, uv, tris);
}

// Names match exactly, including case, and each call builds a separate mesh.
std::shared_ptr<Mesh> PrimitiveMesh::byName(const std::string& name) {
    if (name == "Cube") return cube();
    if (name == "Sphere") return sphere();
    if (name == "Quad") return quad();
    if (name == "Plane") return plane();
    return nullptr;
}

} // namespace engine
