#pragma once
// Map 3, the highway: writes its meshes (meshes/map1_*.json), the static world template
// (templates/world_map1.json), the lane network (lanes/map1.json), and, for authoring, the scene
// objects that game wiring refers to (spawn points, the deep-water trigger, sky, light).
//
// Big static geometry comes as a few objects per 250 m chunk (road, terrain, barriers, trees, road
// furniture, buildings) rather than thousands of small ones.

#include <string>
#include <vector>

#include "tools/contentgen/ContentOutput.h"
#include "tools/contentgen/HighwayLayout.h"
#include "tools/contentgen/LaneNetwork.h"
#include "tools/contentgen/MeshBuilder.h"
#include "tools/contentgen/SceneDoc.h"

namespace contentgen {

class HighwayBuilder {
public:
    static constexpr float kChunkLength = 250.0f;

    // colliders: add the physics components (static mesh colliders, prop boxes, triggers).
    HighwayBuilder(ContentOutput& out, bool colliders);

    void build();
    // The initial scene file of map 3 (the world template instance plus the objects game code finds by
    // name); `contentgen --print-scene map1` prints it when the scene is authored.
    SceneDoc scene() const;
    const LaneNetwork& lanes() const { return lanes_; }

private:
    struct Building {
        Vector3 ground; // footprint centre at street level
        float baseY, yaw;
        Vector3 size;
        int facade;
        Color tint;
    };
    using Prop = WorldProp;
    struct Tree {
        Vector3 position;
        int kind;
        float height;
        Color leaf;
    };
    struct Chunk {
        int index;
        float z0, z1;
        Vector3 origin;
    };

    void placeBuildings();
    void placeProps();
    void placeTrees();
    void buildLanes();

    MeshBuilder roadChunk(const Chunk& c) const;
    MeshBuilder barrierChunk(const Chunk& c, bool collision) const;
    MeshBuilder terrainChunk(const Chunk& c) const;
    MeshBuilder treeChunk(const Chunk& c, bool collision) const;
    MeshBuilder buildingChunk(const Chunk& c) const;
    MeshBuilder furnitureChunk(const Chunk& c) const;
    MeshBuilder sideRoad(const HighwayLayout::Junction& j, Vector3 origin) const;
    MeshBuilder lotSurface(Vector3 origin) const;
    MeshBuilder lakeSurface(Vector3 origin) const;

    void writeMesh(const std::string& name, const MeshBuilder& m, bool withUv = true) {
        m.write(out_, name, withUv);
    }
    void writeTemplate();

    // Gaps in the barriers (z ranges) for one side: 0 median, +1 east rail, -1 west rail.
    std::vector<std::pair<float, float>> gaps(int side) const;
    const HighwayLayout::Junction* junction(const char* name) const;
    Vector3 lotCentre() const;

    ContentOutput& out_;
    bool colliders_;
    HighwayLayout layout_;
    std::vector<Chunk> chunks_;
    std::vector<Building> buildings_;
    std::vector<Prop> props_;
    std::vector<Tree> trees_;
    LaneNetwork lanes_;
};

} // namespace contentgen
