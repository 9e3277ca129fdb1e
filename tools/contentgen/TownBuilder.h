#pragma once
// Map 5, the town: a ring road with rounded corners around a grid of inner streets, side streets to a
// car park, a petrol station and a harbour with a boat ramp into the sea. Writes its meshes
// (meshes/map2_*.json), the static world template (templates/world_map2.json) and the lane network
// (lanes/map2.json, whose "ways" member also lists the waypoint chains and their branch points).
//
// Waypoint chains are closed loops along the right-hand lanes, one child of "Ways" per chain, named
// the way the waypoint tools name them ("w3" for chain 3, "w3w12" for its twelfth waypoint). Branch
// points: at a junction, the last waypoint of one chain before it may switch to the first waypoint
// after it of another chain that arrived along the same lane; "ways.turns" lists them by name.

#include <string>
#include <vector>

#include "tools/contentgen/ContentOutput.h"
#include "tools/contentgen/LaneNetwork.h"
#include "tools/contentgen/MeshBuilder.h"
#include "tools/contentgen/SceneDoc.h"

namespace contentgen {

using engine::Vector2;

class TownBuilder {
public:
    static constexpr float kRingHalf = 300.0f;  // ring road centre line, half size
    static constexpr float kRingCorner = 40.0f; // its corner radius
    static constexpr float kStreetHalf = 6.0f;  // half carriageway width
    static constexpr float kLaneOffset = 1.75f; // lane centre, right of the centre line
    static constexpr float kKerb = 0.15f;       // blocks and sidewalks stand this high
    static constexpr float kWaterY = -0.8f;
    static constexpr float kCoastX = 440.0f; // quay edge and start of the deep sea

    TownBuilder(ContentOutput& out, bool colliders);

    void build();
    // The initial scene file of map 5; `contentgen --print-scene map2` prints it for authoring.
    SceneDoc scene() const;
    const LaneNetwork& lanes() const { return lanes_; }

    struct Node {
        Vector3 position;
        enum Kind { Junction, DeadEnd, Plaza } kind = Junction;
    };
    struct Edge {
        int a, b;                    // node ids
        std::vector<Vector3> points; // centre line from a to b, every 2 m
        bool ring = false;
    };
    struct Chain {
        std::vector<Vector3> points;
        std::vector<int> nodeBefore; // per point: the node it is the last lane point before, or -1
        std::vector<int> nodeAfter;  // per point: the node it is the first lane point after, or -1
    };

private:
    struct Building {
        Vector3 ground;
        Vector3 size;
        float yaw;
        int facade;
        Color tint;
    };
    using Prop = WorldProp;
    struct Block {
        float x0, x1, z0, z1; // slab extent
        int cornerX, cornerZ; // -1/+1 when the block sits in a rounded ring corner, else 0
        bool park;
    };

    void buildNetwork();
    void buildChains();
    void placeBuildings();
    void placeProps();

    int edgeBetween(int a, int b, bool* reversed) const;
    std::vector<Vector3> laneLine(int from, int to, float trimStart, float trimEnd) const;
    float trim(int node) const;
    std::vector<Vector2> blockOutline(const Block& b) const;
    bool insideBlock(const Block& b, Vector2 p) const;

    MeshBuilder roads(int quadrant) const;
    MeshBuilder blocks() const;
    MeshBuilder buildingMesh(int quadrant) const;
    MeshBuilder park() const;
    MeshBuilder furniture() const;
    MeshBuilder terrain() const;
    MeshBuilder harbour() const;
    MeshBuilder sea() const;
    float groundHeight(float x, float z) const;

    void writeMesh(const std::string& name, const MeshBuilder& m, bool withUv = true) {
        m.write(out_, name, withUv);
    }
    void writeTemplate();
    void buildLanes();

    ContentOutput& out_;
    bool colliders_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<Chain> chains_;
    std::vector<Block> blocks_;
    std::vector<Building> buildings_;
    std::vector<Prop> props_;
    std::vector<Vector3> trees_;
    LaneNetwork lanes_;
};

} // namespace contentgen
