#pragma once
// The lane network of one map as the lane manager drives it: the shared records (MapTrafficData and
// below) plus what only the manager needs per lane: its curve, speed, the exits off it and where
// each continuation starts, and the wrap of a strip map for distances across its seam.
//
// The lane file's roads keep their indices. A link whose ends do not meet (across a junction, round
// a U-turn) gets a connector lane that bridges the gap; the connectors of one joint form an extra
// road after the file's roads, with IntersectionID = the joint's id. A wrap link, or one whose ends
// meet, continues directly.

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "packages/traffic/LaneBezier.h"
#include "packages/traffic/LaneFile.h"
#include "packages/traffic/MapTrafficData.h"

namespace engine {
class Transform;
}

namespace traffic {

class TrafficMap {
public:
    // A link that leaves a lane before its end (an exit): taken at `progress` m along the lane.
    struct Branch {
        float progress = 0.0f;
        int road = 0, lane = 0;
        float entry = 0.0f; // m along the target lane
    };
    // Where a connector crosses another lane: `at` m along the crossed lane, `self` m along the
    // connector. Listed both ways: on the connector (what it must find clear before entering) and on
    // the crossed lane (the connectors whose vehicles it must let by).
    struct Crossing {
        int road = 0, lane = 0;
        float at = 0.0f;
        float self = 0.0f;
    };
    struct LaneInfo {
        std::unique_ptr<LaneBezier> curve;
        float speedMps = 0.0f; // the road's limit, lower where the lane bends tightly
        float width = 3.5f;
        bool connector = false;          // bridges a junction; vehicles are never spawned on one
        std::vector<Branch> branches;    // sorted by progress
        std::vector<float> jointEntry;   // m along JointLanes[i] where a vehicle carries on
        std::vector<Crossing> crossings; // connector: the lanes it cuts across
        std::vector<Crossing> crossers;  // any lane: connectors cutting across it (road/lane = connector)
    };

    // Builds the records and curves; road and lane node objects go under `parent` (may be null).
    TrafficMap(const LaneFile& file, engine::Transform* parent);

    int id() const { return id_; }
    MapTrafficData& data() { return data_; }
    const MapTrafficData& data() const { return data_; }
    int roadCount() const { return static_cast<int>(lanes_.size()); }
    int laneCount(int road) const { return static_cast<int>(lanes_[road].size()); }
    bool valid(int road, int lane) const {
        return road >= 0 && road < roadCount() && lane >= 0 && lane < laneCount(road);
    }
    LaneInfo& info(int road, int lane) { return lanes_[road][lane]; }
    const LaneInfo& info(int road, int lane) const { return lanes_[road][lane]; }
    TrafficLaneData& lane(int road, int lane) { return data_.RoadData[road].Lanes[lane]; }

    // p and, on a wrapping map, where p shows on the far side of each seam.
    void images(engine::Vector3 p, std::vector<engine::Vector3>& out) const;

private:
    int addRoad(const std::string& name, engine::Transform* parent);
    int addLane(int road, std::vector<engine::Vector3> points, float speedLimitMps, float width);
    void findCrossings();
    void link(int fromRoad, int fromLane, float fromProgress, bool fromEnd, int toRoad, int toLane,
              float entry);

    int id_ = 0;
    MapTrafficData data_;
    std::vector<std::vector<LaneInfo>> lanes_;
    std::vector<engine::Transform*> roadNodes_;
    bool wraps_ = false;
    engine::Vector3 shiftPastMax_, shiftPastMin_;
};

} // namespace traffic
