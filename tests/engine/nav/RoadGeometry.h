#pragma once
// Road pieces for navigation tests: flat strips along z, cut into segments like the game's road meshes.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshGeometry.h"

namespace engine::test {

struct RoadPiece {
    float x = 0.0f;  // centre line
    float z0 = 0.0f; // start and end along z, m
    float z1 = 100.0f;
    float width = 20.0f;
    uint8_t area = 0;
};

// Clockwise seen from above (our meshes' winding) unless counterClockwise.
inline void addRoad(NavMeshGeometry& g, const RoadPiece& r, bool counterClockwise = false,
                    float segment = 20.0f) {
    const float h = r.width * 0.5f;
    for (float z = r.z0; z < r.z1 - 1e-3f; z += segment) {
        float zn = std::min(z + segment, r.z1);
        Vector3 a(r.x - h, 0, z), b(r.x - h, 0, zn), c(r.x + h, 0, zn), d(r.x + h, 0, z);
        if (counterClockwise)
            g.addQuad(a, d, c, b, r.area);
        else
            g.addQuad(a, b, c, d, r.area);
    }
}

inline NavMeshGeometry roads(const std::vector<RoadPiece>& pieces, bool counterClockwise = false) {
    NavMeshGeometry g;
    for (const auto& p : pieces)
        addRoad(g, p, counterClockwise);
    return g;
}

// Small worker count: the test machines are shared.
inline NavMeshBuildSettings testSettings(float agentRadius = 0.5f) {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.bakeThreads = 2;
    return s;
}

} // namespace engine::test
