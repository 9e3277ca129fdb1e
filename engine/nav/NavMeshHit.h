#pragma once
// Result of a sample or closest-edge query on the navigation mesh.

#include "engine/core/Math.h"

namespace engine {

struct NavMeshHit {
    // On a miss position is at infinity and distance is infinite, as game code ported from Unity expects.
    Vector3 position{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    Vector3 normal;                   // closest edge only: horizontal, from the edge into the mesh
    float distance = Mathf::Infinity; // m
    bool hit = false;
    int mask = 0; // area mask (1 << area) of the polygon found
};

} // namespace engine
