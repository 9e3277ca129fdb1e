#pragma once
// Input of a bake: a world-space triangle soup (either winding) with an optional area per triangle.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct NavMeshGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices; // three per triangle
    // Area index per triangle (0..15, Unity numbering: 0 walkable, 1 not walkable); empty = all walkable.
    std::vector<uint8_t> areas;

    size_t triangleCount() const { return indices.size() / 3; }
    // Appends the quad a-b-c-d as two triangles (a, b, c) and (a, c, d) in the given area.
    void addQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, uint8_t area = 0) {
        int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        if (!areas.empty() || area != 0) {
            areas.resize(triangleCount() - 2, 0);
            areas.insert(areas.end(), {area, area});
        }
    }
};

} // namespace engine
