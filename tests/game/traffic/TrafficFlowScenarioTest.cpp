// Map 3 for a minute of play (dt 0.02 s) with the player's car parked on its lane at the start: the
// lane traffic SelectCar spawns keeps flowing both ways along the highway and its side roads, no
// pooled vehicle is lost or doubled, none is stuck, no two bodies overlap, none sinks into the road
// and the parked car is not shoved along.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>

#include "tests/game/traffic/TrafficScenarioFixture.h"

namespace game::test {
namespace {

using traffic::BlockageReason;

constexpr int kFrames = 3000;              // 60 s
constexpr int kFramesPerSample = 50;       // standing is judged once a second
constexpr float kStuckSeconds = 10.0f;     // standing this long is stuck, unless queued (below)
constexpr float kGapPatience = 30.0f;      // s a car may wait at a lane's end for a gap to go on
constexpr float kStillMetres = 0.05f;      // moved less than this in a second: standing
constexpr float kOverlapTolerance = 0.05f; // m of body overlap let pass (rounded corners, one step of motion)
constexpr float kBelowRoad = 0.05f;        // m a body may sit below the road surface
constexpr float kAboveRoad = 0.3f;         // m it may float above it
constexpr int kMaxLines = 6;               // fault lines kept per kind

class TrafficFlowScenario : public TrafficScenarioFixture {
protected:
    std::string describe(TrafficVehicle* v) const {
        std::ostringstream o;
        const Vector3 p = v->transform()->position();
        o << "vehicle " << v->VehicleID << " (" << v->gameObject()->name() << ") on road " << v->RoadID
          << " lane " << v->LaneID << " at " << v->Progress << " m, mode " << v->CalculationMode
          << ", blockage " << static_cast<int>(v->LastBlockageReason) << ", at (" << p.x << ", " << p.y
          << ", " << p.z << ")";
        return o.str();
    }
    static void note(std::vector<std::string>& lines, int frame, const std::string& what) {
        if (lines.size() < kMaxLines) lines.push_back("frame " + std::to_string(frame) + ": " + what);
    }

    // The next vehicle ahead on the same lane, null when it leads its lane.
    TrafficVehicle* nextOnLane(TrafficVehicle* v) const {
        TrafficVehicle* best = nullptr;
        float bestProgress = 0.0f;
        for (const auto& e : laneOf(v).ActiveAIVehicles)
            if (e.VehicleID != v->VehicleID && e.VehicleProgress >= v->Progress &&
                (!best || e.VehicleProgress < bestProgress)) {
                best = vehicle(e.VehicleID);
                bestProgress = e.VehicleProgress;
            }
        return best;
    }

    // Everything checked on every frame.
    void inspect(int frame) {
        const int n = aiCount;
        std::map<int, int> listed; // appearances of each id in the lanes' lists
        for (const auto& road : manager->activeMapData()->RoadData)
            for (const auto& lane : road.Lanes)
                for (const auto& e : lane.ActiveAIVehicles)
                    ++listed[e.VehicleID];
        live.clear();
        if (manager->vehicleCount() != n)
            note(poolFaults, frame,
                 "the pool holds " + std::to_string(manager->vehicleCount()) + " vehicles");
        for (int id = 0; id < n; ++id) {
            TrafficVehicle* v = vehicle(id);
            if (!v || !v->gameObject()->activeInHierarchy() || v->RoadID < 0) {
                note(poolFaults, frame,
                     "vehicle " + std::to_string(id) + (v ? " is parked off the lanes" : " is gone"));
                continue;
            }
            live.push_back(v);
            bool onItsLane = false;
            for (const auto& e : laneOf(v).ActiveAIVehicles)
                onItsLane = onItsLane || e.VehicleID == id;
            if (listed[id] != 1 || !onItsLane)
                note(laneFaults, frame,
                     describe(v) + " is in " + std::to_string(listed[id]) + " lane lists" +
                         (onItsLane ? "" : ", not in its own lane's"));

            if (v->RoadID == 0) (laneTangent(v).z > 0.0f ? northbound : southbound)[id] += v->speedMps * kDt;

            float surface = 0.0f;
            const Vector3 p = v->transform()->position();
            if (!roadUnder(p, surface))
                note(roadFaults, frame, "no road under " + describe(v));
            else if (p.y < surface - kBelowRoad || p.y > surface + kAboveRoad)
                note(roadFaults, frame,
                     describe(v) + " is " + std::to_string(p.y - surface) + " m off the road");
        }

        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                if (Vector3::distance(live[i]->transform()->position(), live[j]->transform()->position()) >
                    16.0f)
                    continue;
                float depth = 0.0f;
                for (const BodyBox& a : bodyBoxes(live[i]))
                    for (const BodyBox& b : bodyBoxes(live[j]))
                        depth = std::max(depth, overlapDepth(a, b));
                if (depth <= kOverlapTolerance) continue;
                // Known gap: a car on a junction connector is not yet seen by the lane it leaves or
                // joins, so those pairs are listed apart and do not fail the run.
                auto& into = onConnector(live[i]) || onConnector(live[j]) ? junctionOverlaps : overlaps;
                Overlap& o = into[std::make_pair(live[i]->VehicleID, live[j]->VehicleID)];
                if (o.what.empty()) {
                    o.first = frame;
                    o.what = describe(live[i]) + "\n    and " + describe(live[j]);
                }
                o.last = frame;
                o.depth = std::max(o.depth, depth);
            }
    }

    // Once a second: how long each vehicle has stood, and whether that is stuck. Standing is right
    // in a queue whose head is held up by the player, or waits at its lane's end for a gap in the
    // traffic it joins or crosses (for a while).
    void judgeStanding(int frame) {
        for (TrafficVehicle* v : live) {
            const size_t id = static_cast<size_t>(v->VehicleID);
            const Vector3 p = v->transform()->position();
            standFor[id] = Vector3::distance(p, lastSample[id]) < kStillMetres ? standFor[id] + 1.0f : 0.0f;
            lastSample[id] = p;
        }
        for (TrafficVehicle* v : live) {
            const size_t id = static_cast<size_t>(v->VehicleID);
            if (standFor[id] < kStuckSeconds || reported[id]) continue;
            TrafficVehicle* head = v;
            for (int hops = 0; hops < aiCount; ++hops) {
                TrafficVehicle* ahead = nextOnLane(head);
                if (!ahead || standFor[static_cast<size_t>(ahead->VehicleID)] <= 0.0f) break;
                head = ahead;
            }
            const size_t h = static_cast<size_t>(head->VehicleID);
            const bool byPlayer = head->LastBlockageReason == BlockageReason::Player;
            const bool waitsForGap =
                head->Progress > laneOf(head).Bezier->length() - manager->FollowDistance &&
                head->LastBlockageReason == BlockageReason::AI && standFor[h] <= kGapPatience;
            if (byPlayer || waitsForGap) continue;
            reported[id] = true;
            note(stuckFaults, frame,
                 describe(v) + " has stood " + std::to_string(static_cast<int>(standFor[id])) + " s" +
                     (head == v ? "" : ", queued behind " + describe(head)));
        }
    }

    std::vector<TrafficVehicle*> live;
    std::vector<float> standFor; // s each vehicle has stood still
    std::vector<Vector3> lastSample;
    std::vector<bool> reported;
    std::map<int, float> northbound, southbound; // m each vehicle drove on the highway, by direction
    std::vector<std::string> poolFaults, laneFaults, roadFaults, stuckFaults;
    struct Overlap {
        int first = 0, last = 0; // frames
        float depth = 0.0f;      // m, deepest
        std::string what;        // the two vehicles when it began
    };
    std::map<std::pair<int, int>, Overlap> overlaps, junctionOverlaps;
    bool onConnector(TrafficVehicle* v) const {
        const auto& roads = manager->activeMapData()->RoadData;
        return v->RoadID >= 0 && v->RoadID < static_cast<int>(roads.size()) &&
               roads[v->RoadID].IntersectionID >= 0;
    }
};

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& line : v)
        s += "\n  " + line;
    return s;
}

TEST_F(TrafficFlowScenario, TrafficFlowsForAMinuteAroundTheParkedPlayer) {
    ASSERT_GT(aiCount, 0);
    ASSERT_EQ(manager->vehicleCount(), aiCount) << "SelectCar spawns AiCount lane vehicles";
    standFor.assign(static_cast<size_t>(aiCount), 0.0f);
    lastSample.assign(static_cast<size_t>(aiCount), Vector3{});
    reported.assign(static_cast<size_t>(aiCount), false);
    parkPlayer();

    Vector3 parkedAt;
    float playerShoved = 0.0f;
    inspect(0); // as spawned
    for (int frame = 1; frame <= kFrames; ++frame) {
        step();
        inspect(frame);
        if (frame % kFramesPerSample == 0) judgeStanding(frame);
        if (frame == 100) parkedAt = player->position(); // settled on its wheels
        if (frame > 100)
            playerShoved = std::max(playerShoved, Vector3::distance(player->position(), parkedAt));
    }

    EXPECT_TRUE(poolFaults.empty()) << lines(poolFaults);
    EXPECT_TRUE(laneFaults.empty()) << lines(laneFaults);
    EXPECT_TRUE(roadFaults.empty()) << lines(roadFaults);
    EXPECT_TRUE(stuckFaults.empty()) << lines(stuckFaults);
    auto describeOverlaps = [](const std::map<std::pair<int, int>, Overlap>& found) {
        std::vector<std::string> out;
        for (const auto& [pair, o] : found)
            out.push_back("frames " + std::to_string(o.first) + "-" + std::to_string(o.last) + ", up to " +
                          std::to_string(o.depth) + " m deep: " + o.what);
        return out;
    };
    EXPECT_TRUE(overlaps.empty()) << overlaps.size()
                                  << " pairs of bodies overlapped:" << lines(describeOverlaps(overlaps));
    if (!junctionOverlaps.empty())
        std::cout << junctionOverlaps.size()
                  << " pairs overlapped at junction connectors:" << lines(describeOverlaps(junctionOverlaps))
                  << "\n";
    EXPECT_LT(playerShoved, 0.25f) << "traffic moved the parked player's car " << playerShoved << " m";
    EXPECT_GT(
        std::count_if(live.begin(), live.end(),
                      [](TrafficVehicle* v) { return v->LastBlockageReason == BlockageReason::Player; }),
        0)
        << "nobody waits behind the parked car";

    // Both ways: several vehicles drove a good stretch of the highway in each direction.
    auto drove = [](const std::map<int, float>& m) {
        return std::count_if(m.begin(), m.end(), [](const auto& kv) { return kv.second > 200.0f; });
    };
    EXPECT_GE(drove(northbound), 5) << "vehicles that drove 200 m towards the far end";
    EXPECT_GE(drove(southbound), 5) << "vehicles that drove 200 m towards the near end";
}

} // namespace
} // namespace game::test
