#pragma once
// Triangle geometry kept on the CPU and uploaded to the GPU lazily, the first time it is drawn after
// a change. Triangles wind clockwise seen from their front side. Every setter bumps version() so the
// GPU copy knows it is stale.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/GpuResource.h"

namespace engine {

// Up to four bones per vertex, for skinning.
struct BoneWeight {
    int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    bool operator==(const BoneWeight&) const = default;
};

class Mesh : public Asset {
public:
    Mesh() = default;
    // A copy with its own GPU copy.
    Mesh(const Mesh& other);

    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Also recomputes the bounds.
    void setVertices(std::vector<Vector3> v);
    const std::vector<Vector3>& normals() const { return normals_; }
    void setNormals(std::vector<Vector3> n);
    const std::vector<Vector2>& uv() const { return uv_; }
    void setUv(std::vector<Vector2> uv);
    const std::vector<Vector2>& uv2() const { return uv2_; }
    void setUv2(std::vector<Vector2> uv);
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> c);

    // Sub-meshes: one index list (three per triangle) each, drawn with the renderer's material of the
    // same index.
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void setSubMeshCount(int n);
    // Empty for a sub-mesh that does not exist.
    const std::vector<int>& triangles(int subMesh = 0) const;
    // Grows the sub-mesh list when needed.
    void setTriangles(std::vector<int> indices, int subMesh = 0);
    // Every sub-mesh's indices, in order.
    std::vector<int> allTriangles() const;

    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void setBoneWeights(std::vector<BoneWeight> w);
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    void setBindposes(std::vector<Matrix4x4> m);

    // Local-space box around the vertices.
    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }
    void recalculateBounds();
    // Smooth normals from the triangles (area weighted).
    void recalculateNormals();
    void clear();

    // Empty when attribute lists and indices agree with the vertex count, else what is wrong.
    std::string validate() const;

    uint64_t version() const { return version_; }
    // Filled in by the graphics device that draws this mesh.
    mutable std::unique_ptr<GpuResource> gpu;

private:
    void changed() { ++version_; }
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector2> uv_, uv2_;
    std::vector<Color> colors_;
    std::vector<std::vector<int>> subMeshes_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

} // namespace engine
