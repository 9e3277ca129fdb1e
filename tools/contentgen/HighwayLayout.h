#pragma once
// The shape of the first map: a long highway strip along z whose two ends join. A car leaving past
// z = 1241 reappears at z = -2331 moved 71 m along +x and 0.4 m down (and the other way round), so
// the road at -2331 lies exactly there: the centre line drifts 71 m sideways and 0.4 m down over the
// strip, plus gentle curves and hills that repeat with the strip's length, so the road (and a car on
// it) lines up at both ends. Beyond each end the road carries on for a while as the copy of the other
// end, so nothing looks cut off before the wrap.
//
// Road coordinates: z (the sample position along the strip) and d (metres sideways from the centre
// line, positive to the right of northbound traffic, which drives on the right).

#include <vector>

#include "engine/core/Math.h"

namespace contentgen {

using engine::Vector2;
using engine::Vector3;

class HighwayLayout {
public:
    static constexpr float kSouthEnd = -2331.0f; // where a car wraps to / from
    static constexpr float kNorthEnd = 1241.0f;
    static constexpr float kLength = kNorthEnd - kSouthEnd;
    static constexpr float kWrapShiftX = 71.0f; // the south end lies this far along +x
    static constexpr float kWrapDrop = 0.4f;    // and this much lower
    static constexpr float kExtension = 300.0f; // road built past each end
    static constexpr float kMinZ = kSouthEnd - kExtension;
    static constexpr float kMaxZ = kNorthEnd + kExtension;

    // Cross-section, metres from the centre line (mirrored for the southbound side).
    static constexpr float kMedianHalf = 1.5f;
    static constexpr float kLaneInner = 2.5f; // inner shoulder ends, first lane starts
    static constexpr float kLaneWidth = 3.5f;
    static constexpr int kLanesEachWay = 3;
    static constexpr float kAsphaltEdge = 16.0f; // outer shoulder ends
    static constexpr float kRailD = 17.0f;       // guard rail
    static constexpr float kVergeEdge = 18.0f;   // terrain starts
    static constexpr float kVergeDrop = 0.12f;   // verge lies this much below the asphalt

    struct Junction {
        float z;
        int side;     // +1 east, -1 west
        float length; // side road length from the highway edge, m
        float width;  // side road width, m
        bool lot;     // ends in the stunt lot instead of a turnaround
        const char* name;
    };
    // A flattened area of terrain: a capsule from a to b (world xz) with full effect within radius.
    struct Pad {
        Vector2 a, b;
        float radius, blend, y;
    };
    struct Lake {
        float zc, dc, rz, rd; // centre and radii in road coordinates
        float waterY;
    };

    HighwayLayout();

    // Centre line surface point at sample position z.
    static Vector3 centre(float z);
    // Unit tangent (northbound), and the horizontal unit vector to its right.
    static Vector3 tangent(float z);
    static Vector3 right(float z);
    // Surface point d metres to the right of the centre line (the cross-section is level).
    static Vector3 surface(float z, float d);
    // Yaw of the northbound direction, degrees.
    static float heading(float z);
    // Road coordinates of a world point (z sample and d offset).
    static Vector2 toRoad(Vector3 world);
    // Centre of lane i (0 innermost) of the side (+1 northbound, -1 southbound), as d.
    static float laneCentre(int lane, int side);

    const std::vector<Junction>& junctions() const { return junctions_; }
    const std::vector<Pad>& pads() const { return pads_; }
    const Lake& lake() const { return lake_; }
    void addPad(Pad p) { pads_.push_back(p); }

    // Start of a side road on the highway edge, its direction (away from the highway) and its right.
    Vector3 sideRoadStart(const Junction& j) const;
    static Vector3 sideRoadDir(const Junction& j);
    // Height the side road of j is built at.
    static float sideRoadY(const Junction& j);

    // Ground height at road coordinates (z, d), |d| >= kVergeEdge.
    float terrainHeight(float z, float d) const;
    // How far inside the lake shore a point is (m, negative outside).
    float lakeDepthDistance(float z, float d) const;
    // Weight 0..1 of the strongest pad at a world point, and that pad's height.
    float padWeight(Vector3 world, float* padY = nullptr) const;

private:
    std::vector<Junction> junctions_;
    std::vector<Pad> pads_;
    Lake lake_;
};

} // namespace contentgen
