#pragma once
// How a navigation mesh is baked: the agent it is made for and the voxel resolution of the bake.

namespace engine {

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;          // m; walkable area keeps this far from every edge
    float agentHeight = 2.0f;          // m; clearance needed under overhangs
    float maxClimb = 0.4f;             // m; highest step the agent walks up or down
    float maxSlope = 45.0f;            // degrees from horizontal; steeper triangles are not walkable
    float cellSize = 0.5f;             // m; horizontal voxel size
    float cellHeight = 0.2f;           // m; vertical voxel size
    int tileSize = 256;                // cells along each side of a tile (128 m at the default cell size)
    float minRegionArea = 2.0f;        // m²; walkable islands smaller than this are dropped
    float mergeRegionArea = 100.0f;    // m²; regions smaller than this merge into a neighbour
    float edgeMaxLength = 0.0f;        // m; longer boundary edges are split (0 = never, for fewer polygons)
    float edgeMaxError = 1.3f;         // cells; how far a simplified boundary may stray from the voxels
    int vertsPerPoly = 6;              // vertices per polygon, 3..6
    float detailSampleDistance = 6.0f; // cells; spacing of height samples on the surface (0 = none)
    float detailSampleMaxError = 1.0f; // cell heights; allowed surface deviation from the geometry
    // Drop cells beside a fall higher than maxClimb. Off: a bake sees only road surfaces, so every road
    // edge looks like such a fall and would lose one more cell than the agent radius.
    bool filterLedges = false;
    int bakeThreads = 0; // worker threads for a bake (0 = one per core); result is the same
};

} // namespace engine
