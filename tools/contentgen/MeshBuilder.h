#pragma once
// Builds triangle meshes on the CPU and writes them in the engine's mesh file form (see
// engine/render/MeshFile.h). Triangles wind clockwise seen from the front, as the engine draws them;
// the helpers take the side a face should look towards and wind it to match, so callers never count
// corners by hand.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace contentgen {

class ContentOutput;

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

class MeshBuilder {
public:
    explicit MeshBuilder(int subMeshes = 1);

    int vertex(Vector3 p, Vector3 n, Vector2 uv = {}, Color c = Color::white());
    void triangle(int sub, int a, int b, int c);
    // Winds a-b-c so that its front looks along `facing`.
    void triangleFacing(int sub, int a, int b, int c, Vector3 facing);
    // Quad a-b-c-d (corners in order around it), split a-b-c + a-c-d, wound to look along `facing`.
    void quadFacing(int sub, int a, int b, int c, int d, Vector3 facing);
    // A flat quad with vertices of its own and a face normal. Quads with a side longer than maxEdge
    // come as a grid of smaller ones (bilinear in position and uv): the physics wants no triangle edge
    // much over 20 m, or bodies resting on it jitter.
    void flatQuad(int sub, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing, Vector2 ua, Vector2 ub,
                  Vector2 uc, Vector2 ud, Color col = Color::white());
    // A flat triangle, split the same way.
    void flatTriangle(int sub, Vector3 a, Vector3 b, Vector3 c, Vector3 facing, Vector2 ua, Vector2 ub,
                      Vector2 uc, Color col = Color::white());
    // An oriented box; each face is textured in metres / metresPerUv.
    void box(int sub, Vector3 centre, Vector3 size, Quaternion rot, Color col = Color::white(),
             float metresPerUv = 1.0f);
    // Upright (frustum of a) cone with smooth sides; rTop 0 makes a cone.
    void cylinder(int sub, Vector3 base, float rBottom, float rTop, float height, int sides,
                  Color col = Color::white(), bool caps = true);
    // An ellipsoid; inward faces its inside (a sky dome). v runs 0 at the bottom to 1 at the top.
    void ellipsoid(int sub, Vector3 centre, Vector3 radii, int rings, int segments,
                   Color col = Color::white(), bool inward = false);
    // Copies another mesh in, scaled, rotated, then moved; colours are multiplied by tint. Sub-mesh i
    // of `other` goes to sub-mesh i + subOffset.
    void append(const MeshBuilder& other, Vector3 offset, Quaternion rot = Quaternion::identity(),
                Vector3 scale = Vector3::one(), Color tint = Color::white(), int subOffset = 0);

    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const;
    bool empty() const { return positions.empty(); }
    // Axis-aligned min and max corner of the vertices (zero for an empty mesh).
    std::pair<Vector3, Vector3> bounds() const;
    // Moves every vertex by -origin (meshes are written around their object's position).
    void translate(Vector3 delta);

    // The mesh file text. Positions keep millimetres, uv 1/10000; colours are written only when some
    // vertex is not white, uv only when withUv is set.
    std::string toJson(bool withUv = true) const;
    // Writes meshes/<name>.json; an empty mesh is a generator fault and fails the run.
    void write(ContentOutput& out, const std::string& name, bool withUv = true) const;

    float maxEdge = 20.0f; // m
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::vector<int>> subMeshes;
};

} // namespace contentgen
