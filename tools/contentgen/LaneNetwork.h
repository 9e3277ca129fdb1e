#pragma once
// The lane network of a map, written to content/lanes/<map>.json for the traffic lane manager.
//
// File form (all lengths in metres, positions in world space):
//   {"format": "sideslip-lanes", "version": 1,
//    "map": 0,                          map id the lane manager's "set active map" selects
//    "name": "map1",
//    "roads": [{"id": 0, "name": "Highway", "speedLimit": 65,       speed limit in miles per hour
//               "lanes": [{"id": 0,
//                          "direction": 1,     1: along the road's own direction, -1: against it
//                          "width": 3.5,
//                          "points": [[x, y, z], ...]}]}],   centre line on the road surface, in
//                                                            driving order
//    "joints": [{"id": 0,
//                "kind": "junction",         "junction" (turns between roads), "wrap" (the end of a
//                                            strip map continues at its other end), "uturn"
//                "position": [x, y, z],
//                "links": [{"from": [road, lane, point], "to": [road, lane, point]}]}],
//    "wrap": {"minZ": -2331, "maxZ": 1241,   optional: a strip map whose ends join; a vehicle past
//             "pastMax": [71, -0.4],         maxZ moves by (dx, dy) to minZ, one past minZ by
//             "pastMin": [-71, 0.9]}         pastMin to maxZ
//    "ways": {...}}                          optional: the waypoint chains of the scene, see TownBuilder
// A link says a vehicle at the "from" point of a lane may carry on at the "to" point of another (or
// the same) lane; lane traffic picks among the links of the joint it reaches.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "tools/contentgen/SceneDoc.h"

namespace contentgen {

struct Lane {
    int id = 0;
    int direction = 1;
    float width = 3.5f;
    std::vector<Vector3> points;
};

struct Road {
    int id = 0;
    std::string name;
    float speedLimit = 30.0f; // mph
    std::vector<Lane> lanes;
};

struct LaneRef {
    int road = 0, lane = 0, point = 0;
};

struct Joint {
    int id = 0;
    std::string kind = "junction";
    Vector3 position;
    std::vector<std::pair<LaneRef, LaneRef>> links;
};

class LaneNetwork {
public:
    int map = 0;
    std::string name;
    std::vector<Road> roads;
    std::vector<Joint> joints;
    ojson wrap;  // null when the map does not wrap
    ojson extra; // further top-level members ("ways")

    int addRoad(const std::string& name, float speedLimit);
    // Returns the lane id within its road.
    int addLane(int road, int direction, float width, std::vector<Vector3> points);
    int addJoint(const std::string& kind, Vector3 position);
    void link(int joint, LaneRef from, LaneRef to);

    const Lane& lane(int road, int lane) const { return roads.at(road).lanes.at(lane); }
    // Index of the lane point nearest to p.
    static int nearestPoint(const Lane& lane, Vector3 p);
    // Index of the first point at or past p in driving order (the lane's last point when none is).
    static int pointAfter(const Lane& lane, Vector3 p);
    // Index of the last point before p in driving order (0 when none is).
    static int pointBefore(const Lane& lane, Vector3 p);

    std::string dump() const;
};

} // namespace contentgen
