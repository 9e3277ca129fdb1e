#pragma once
// A lane file as written by the content generator (content/lanes/<map>.json): the roads and lanes
// of one map with their points in driving order, the links that let a lane carry on into another,
// and the optional wrap of a strip map. Reading checks every reference, so the lane manager only
// ever builds a network from a consistent file.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace traffic {

class LaneFile {
public:
    struct Lane {
        int direction = 1;                   // 1 along the road's own direction, -1 against it
        float width = 3.5f;                  // m
        std::vector<engine::Vector3> points; // centre line on the road surface, driving order
    };
    struct Road {
        std::string name;
        float speedLimit = 30.0f; // mph
        std::vector<Lane> lanes;
    };
    // Road, lane and point as indices into `roads` (the file's ids are resolved while reading).
    struct Place {
        int road = 0, lane = 0, point = 0;
    };
    struct Link {
        Place from, to;
        int joint = 0;                 // the joint's id
        std::string kind = "junction"; // "junction", "uturn" or "wrap" (the far end of a strip map)
    };
    // A strip whose ends join: past maxZ a point moves by pastMax (x, y) to minZ, past minZ by pastMin.
    struct Wrap {
        bool enabled = false;
        float minZ = 0.0f, maxZ = 0.0f;
        engine::Vector2 pastMax, pastMin;
    };

    int map = 0; // the id "set active map" selects
    std::string name;
    std::vector<Road> roads;
    std::vector<Link> links;
    Wrap wrap;

    // Reads a lane file; false (with the reason in `error`) when it is missing or malformed.
    static bool load(const std::string& path, LaneFile& out, std::string& error);
    static bool parse(const std::string& text, LaneFile& out, std::string& error);
};

} // namespace traffic
