#include "packages/traffic/TrafficLaneManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "packages/traffic/LaneFile.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/SparkData.h"
#include "packages/traffic/TrafficCarController.h"
#include "packages/traffic/TrafficMap.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/traffic/TrafficVehiclePool.h"

namespace traffic {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMpsToMph = 2.23694f;
constexpr float kAccel = 2.5f;          // m/s², pulling away
constexpr float kComfortBrake = 4.0f;   // m/s², the deceleration planned for when closing up
constexpr float kMaxBrake = 8.0f;       // m/s², what a vehicle may brake at most
constexpr float kModeHysteresis = 5.0f; // m: a vehicle drops to a farther mode only this far past the line
constexpr float kSpotStep = 10.0f;      // m between candidate places when spawning or recycling
constexpr float kRayUp = 4.0f;          // m above the lane point the road ray starts
constexpr float kRayLength = 10.0f;     // m down
constexpr float kRoadMemory = 1.0f;     // s a missed road ray keeps the last road height offset
constexpr float kTargetAhead = 10.0f;   // m ahead on the lane: the point a vehicle heads for
constexpr float kBlendTime = 0.6f;      // s to ease out a re-seat or lane change
constexpr float kRecycleRetry = 1.0f;   // s between tries to recycle when no place was free
constexpr float kEndPatience = 5.0f;    // s at a lane's end before trying another continuation
constexpr float kWheelSpin = 70.0f;     // degrees per (mph · s), as the controller spins them

// Mode by distance, no hysteresis.
int modeFor(float d, float m0, float m1, float m2) {
    return d <= m0 ? 0 : (d <= m1 ? 1 : (d <= m2 ? 2 : 3));
}

// Speed (m/s) from which braking at the planned rate comes down to the obstacle's own speed by
// the time `keep` metres are left; within half of `keep` it falls to zero.
float allowedSpeed(float gap, float obstacleSpeed, float keep) {
    if (gap >= keep) return std::sqrt(obstacleSpeed * obstacleSpeed + 2.0f * kComfortBrake * (gap - keep));
    const float half = keep * 0.5f;
    return gap <= half ? 0.0f : obstacleSpeed * (gap - half) / half;
}

} // namespace

struct TrafficLaneManager::Impl {
    explicit Impl(TrafficLaneManager& m) : self(m) {}

    TrafficLaneManager& self;
    bool loaded = false;
    bool activated = false; // a map was selected (or tried) at least once
    std::vector<std::unique_ptr<TrafficMap>> maps;
    TrafficMap* active = nullptr;
    std::vector<engine::Ref<engine::Transform>> monitored;
    TrafficVehiclePool pool;
    std::vector<SparkData> sparks;
    size_t nextSpark = 0;
    bool sparksBuilt = false;
    int roadMask = 0;
    bool roadMaskResolved = false;
    // The monitored points (with their images across a wrap seam), as of the last refresh.
    std::vector<Vector3> watch;
    // How a vehicle arrives at its new place on a lane.
    enum class Seat {
        Teleport, // moved at once (spawn, recycle, put back, across a wrap seam)
        Continue, // drives on into the next lane, which starts where it is
        Blend,    // eased over from where it stands (back from driving off its lane)
    };
    struct Transfer {
        TrafficVehicle* v;
        int road, lane;
        float progress;
        Seat how;
    };
    std::vector<Transfer> transfers;
    std::vector<std::pair<int, int>> entering; // connectors vehicles move onto at the end of this frame
    std::vector<bool> dropped;                 // slots of vehicles destroyed from outside, already forgotten

    // ---- lane network ----
    void ensureLoaded() {
        if (loaded) return;
        loaded = true;
        for (const std::string& f : self.LaneFiles) {
            const std::string path = engine::Resources::findFile(f);
            if (path.empty()) {
                engine::Log::error("TrafficLaneManager: lane file \"" + f +
                                   "\" not found in the content folders; its map has no traffic");
                continue;
            }
            LaneFile file;
            std::string err;
            if (!LaneFile::load(path, file, err)) {
                engine::Log::error("TrafficLaneManager: lane file \"" + f + "\" is malformed (" + err +
                                   "); its map has no traffic");
                continue;
            }
            if (find(file.map)) {
                engine::Log::error("TrafficLaneManager: lane file \"" + f + "\" repeats map id " +
                                   std::to_string(file.map) + "; ignored");
                continue;
            }
            maps.push_back(std::make_unique<TrafficMap>(file, self.transform()));
        }
    }
    TrafficMap* find(int id) const {
        for (auto& m : maps)
            if (m->id() == id) return m.get();
        return nullptr;
    }
    // The active network, selecting the scene's ActiveMap the first time it is needed.
    TrafficMap* current() {
        ensureLoaded();
        if (!activated) activate(self.ActiveMap);
        return active;
    }
    void activate(int id) {
        ensureLoaded();
        activated = true;
        self.ActiveMap = id;
        TrafficMap* next = find(id);
        if (!next)
            engine::Log::error("TrafficLaneManager: no lane network for map " + std::to_string(id) +
                               "; traffic stays off");
        if (next == active) return;
        if (active)
            for (auto& road : active->data().RoadData)
                for (auto& lane : road.Lanes) {
                    lane.ActiveAIVehicles.clear();
                    lane.TotalActiveAIVehicles = lane.TotalInactiveAIVehicles = 0;
                }
        active = next;
        // Vehicles of the old network move to the new one (or wait parked for a place).
        for (int id2 = 0; id2 < pool.slots(); ++id2)
            if (TrafficVehicle* v = pool.get(id2)) {
                v->RoadID = v->LaneID = -1;
                v->recycleWait = 0.0f;
                if (!active || !placeAnywhere(v)) park(v);
            }
    }

    // ---- monitored points ----
    void refreshWatch() {
        watch.clear();
        monitored.erase(std::remove_if(monitored.begin(), monitored.end(), [](auto& r) { return !r.get(); }),
                        monitored.end());
        for (auto& r : monitored) {
            if (active)
                active->images(r->position(), watch);
            else
                watch.push_back(r->position());
        }
    }
    float watchDistance(Vector3 p) const {
        float best = kInf;
        for (const Vector3& w : watch)
            best = std::min(best, Vector3::distance(p, w));
        return best;
    }

    // ---- occupancy ----
    static void insertSorted(TrafficLaneData& lane, AIVehicleLaneData entry) {
        auto it = std::upper_bound(lane.ActiveAIVehicles.begin(), lane.ActiveAIVehicles.end(),
                                   entry.VehicleProgress,
                                   [](float p, const AIVehicleLaneData& e) { return p < e.VehicleProgress; });
        lane.ActiveAIVehicles.insert(it, entry);
    }
    AIVehicleLaneData* entryOf(TrafficVehicle* v) {
        if (!active || !active->valid(v->RoadID, v->LaneID)) return nullptr;
        for (auto& e : active->lane(v->RoadID, v->LaneID).ActiveAIVehicles)
            if (e.VehicleID == v->VehicleID) return &e;
        return nullptr;
    }
    void removeFromLane(TrafficVehicle* v) {
        if (!active || !active->valid(v->RoadID, v->LaneID)) return;
        auto& list = active->lane(v->RoadID, v->LaneID).ActiveAIVehicles;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const AIVehicleLaneData& e) { return e.VehicleID == v->VehicleID; }),
                   list.end());
    }
    // Smallest distance along the lane from `s` to another vehicle on it.
    float laneGap(int road, int lane, float s, int excludeId) {
        float gap = kInf;
        for (auto& e : active->lane(road, lane).ActiveAIVehicles)
            if (e.VehicleID != excludeId) gap = std::min(gap, std::fabs(e.VehicleProgress - s));
        return gap;
    }
    float minSpacing() const { return std::max(2.0f * self.FollowDistance, 15.0f); }
    // Whether any placed vehicle, on whatever lane or connector, is within `radius` of `p`: lanes of
    // a junction run side by side, so spacing along one lane is not enough.
    bool nearAnyVehicle(const Vector3& p, float radius, int excludeId) {
        for (int id = 0; id < pool.slots(); ++id) {
            TrafficVehicle* o = pool.get(id);
            if (!o || id == excludeId || o->RoadID < 0) continue;
            if ((o->transform()->position() - p).sqrMagnitude() < radius * radius) return true;
        }
        return false;
    }

    // ---- places ----
    struct Spot {
        int road = -1, lane = -1;
        float progress = 0.0f;
    };
    bool laneAllowed(int r, int l, int roadFilter, int laneFilter) const {
        if (roadFilter != kAny && r != roadFilter) return false;
        if (laneFilter != kAny && l != laneFilter) return false;
        return !active->data().RoadData[r].RoadClosed && !active->info(r, l).connector;
    }
    // The free place in the band around the monitored transforms with the most room, so new and
    // recycled vehicles fill the emptiest stretch ahead or behind; anywhere on the lanes when nothing
    // is monitored.
    bool findSpot(int roadFilter, int laneFilter, int excludeId, Spot& out) {
        refreshWatch();
        const float minD = self.SpawnDistanceMin, maxD = std::max(self.SpawnDistanceMax, minD);
        const float spacing = minSpacing();
        float best = -1.0f;
        if (!watch.empty()) {
            for (int r = 0; r < active->roadCount(); ++r)
                for (int l = 0; l < active->laneCount(r); ++l) {
                    if (!laneAllowed(r, l, roadFilter, laneFilter)) continue;
                    const LaneBezier& curve = *active->info(r, l).curve;
                    const float len = curve.length();
                    for (const Vector3& w : watch) {
                        const Vector3 lo = curve.boundsMin(), hi = curve.boundsMax();
                        const Vector3 c = Vector3::max(lo, Vector3::min(hi, w));
                        if (Vector3::distance(c, w) > maxD) continue;
                        const float s0 = curve.nearestDistance(w);
                        for (float s = std::max(1.0f, s0 - maxD); s <= std::min(len - 1.0f, s0 + maxD);
                             s += kSpotStep) {
                            const float d = watchDistance(curve.pointAt(s));
                            if (d < minD || d > maxD) continue;
                            const float gap = laneGap(r, l, s, excludeId);
                            if (gap < spacing) continue;
                            if (nearAnyVehicle(curve.pointAt(s), spacing, excludeId)) continue;
                            const float score =
                                std::min(gap, 2.0f * maxD) + engine::Random::value() * kSpotStep;
                            if (score > best) {
                                best = score;
                                out = {r, l, s};
                            }
                        }
                    }
                }
            return best >= 0.0f;
        }
        return randomSpot(roadFilter, laneFilter, excludeId, 0.0f, out);
    }
    // A random free place (at least `minDistance` from every monitored transform).
    bool randomSpot(int roadFilter, int laneFilter, int excludeId, float minDistance, Spot& out) {
        std::vector<Spot> lanes;
        float total = 0.0f;
        for (int r = 0; r < active->roadCount(); ++r)
            for (int l = 0; l < active->laneCount(r); ++l)
                if (laneAllowed(r, l, roadFilter, laneFilter)) {
                    total += active->info(r, l).curve->length();
                    lanes.push_back({r, l, total});
                }
        if (lanes.empty() || total <= 0.0f) return false;
        for (int attempt = 0; attempt < 48; ++attempt) {
            const float pick = engine::Random::range(0.0f, total);
            const Spot* lane = &lanes.back();
            for (const Spot& c : lanes)
                if (pick <= c.progress) {
                    lane = &c;
                    break;
                }
            const LaneBezier& curve = *active->info(lane->road, lane->lane).curve;
            const float s = engine::Random::range(0.0f, curve.length());
            if (laneGap(lane->road, lane->lane, s, excludeId) < minSpacing()) continue;
            if (nearAnyVehicle(curve.pointAt(s), minSpacing(), excludeId)) continue;
            if (watchDistance(curve.pointAt(s)) < minDistance) continue;
            out = {lane->road, lane->lane, s};
            return true;
        }
        return false;
    }
    // Somewhere on the network, out of sight when possible.
    bool placeAnywhere(TrafficVehicle* v) {
        Spot spot;
        if (!findSpot(kAny, kAny, v->VehicleID, spot) &&
            !randomSpot(kAny, kAny, v->VehicleID, self.SpawnDistanceMin, spot))
            return false;
        seat(v, spot.road, spot.lane, spot.progress, Seat::Teleport);
        return true;
    }
    void park(TrafficVehicle* v) {
        removeFromLane(v);
        v->RoadID = v->LaneID = -1;
        v->recycleWait = kRecycleRetry;
        if (v->gameObject()->activeSelf()) v->gameObject()->setActive(false);
    }

    // Puts a vehicle on a lane.
    void seat(TrafficVehicle* v, int road, int lane, float progress, Seat how) {
        const AIVehicleLaneData* old = entryOf(v);
        const float hornWait =
            old ? old->TimeUntilHornCanBeUsedAgain : 0.0f; // one horn per cool-down, lanes or not
        removeFromLane(v);
        if (!v->gameObject()->activeSelf()) v->gameObject()->setActive(true);
        const LaneBezier& curve = *active->info(road, lane).curve;
        progress = std::clamp(progress, 0.0f, curve.length());
        v->RoadID = road;
        v->LaneID = lane;
        v->Progress = progress;
        v->offLane = false;
        v->blocksLane = true;
        v->playerGap = kInf;
        v->recycleWait = 0.0f;
        TrafficLaneData& ld = active->lane(road, lane);
        v->nextJoint =
            ld.JointLanes.empty() ? -1 : engine::Random::range(0, static_cast<int>(ld.JointLanes.size()));
        v->endWait = 0.0f;
        const auto& branches = active->info(road, lane).branches;
        v->nextBranch = static_cast<size_t>(
            std::upper_bound(branches.begin(), branches.end(), progress,
                             [](float p, const TrafficMap::Branch& b) { return p < b.progress; }) -
            branches.begin());
        rollTurn(v);
        AIVehicleLaneData entry(v->VehicleID, progress, v->speedMps * kMpsToMph,
                                std::max(v->CalculationMode, 0));
        entry.TimeUntilHornCanBeUsedAgain = hornWait;
        insertSorted(ld, entry);
        VehicleTrafficData& data = *v->Data;
        engine::Transform* t = v->transform();
        if (how == Seat::Blend) {
            const Vector3 lanePoint = curve.pointAt(progress);
            Vector3 offset = t->position() - lanePoint;
            offset.y = 0.0f;
            data.LaneChangePositionOffset = offset.magnitude() < 8.0f ? offset : Vector3{};
            data.IsChangingLane = data.LaneChangePositionOffset.sqrMagnitude() > 1e-4f;
            v->blendFrom = t->rotation();
            v->blendT = 0.0f;
        } else if (how == Seat::Teleport) {
            data.LaneChangePositionOffset = Vector3{};
            data.IsChangingLane = false;
            v->blendT = 1.0f;
            v->up = Vector3::up();
            data.TimeSinceLastValidRaycast = kRoadMemory + 1.0f; // no road height known here yet
        }
        pose(v, 0.0f, how == Seat::Teleport, true);
    }
    // Whether the vehicle takes the next exit it reaches, decided early so it can slow for it.
    void rollTurn(TrafficVehicle* v) {
        const auto& branches = active->info(v->RoadID, v->LaneID).branches;
        const float chance = self.TurnOffChance;
        v->turnAtNext = v->nextBranch < branches.size() &&
                        (chance >= 1.0f || (chance > 0.0f && engine::Random::value() < chance));
    }

    // ---- road alignment and placement of the model ----
    int roadLayers() {
        if (!roadMaskResolved) {
            roadMaskResolved = true;
            const int layer = engine::Layers::nameToLayer("Road");
            if (layer < 0)
                engine::Log::warning(
                    "TrafficLaneManager: no \"Road\" layer; traffic follows the lane heights");
            roadMask = layer < 0 ? 0 : (1 << layer);
        }
        return roadMask;
    }
    // Road ray cadence by level of detail: near vehicles every frame, far ones now and then.
    static bool rayDue(const TrafficVehicle* v) {
        static constexpr int kEvery[4] = {1, 2, 4, 10};
        const int mode = std::clamp(v->CalculationMode, 0, 3);
        return (engine::Time::frameCount() + v->VehicleID) % kEvery[mode] == 0;
    }
    void pose(TrafficVehicle* v, float dt, bool teleport, bool forceRay) {
        const LaneBezier& curve = *active->info(v->RoadID, v->LaneID).curve;
        VehicleTrafficData& data = *v->Data;
        const Vector3 p = curve.pointAt(v->Progress);
        const Vector3 tangent = curve.tangentAt(v->Progress);

        data.TimeSinceLastValidRaycast += dt;
        const int mask = roadLayers();
        if (mask && (forceRay || rayDue(v))) {
            engine::RaycastHit hit;
            if (engine::Physics::Raycast(p + Vector3::up() * kRayUp, Vector3::down(), hit, kRayLength, mask,
                                         engine::QueryTriggerInteraction::Ignore)) {
                data.TimeSinceLastValidRaycast = 0.0f;
                data.RaycastYPoint = hit.point.y;
                data.RaycastUpVector = hit.normal;
                data.LastYPoint = hit.point.y;
                data.LastYBezierPos = p.y;
            }
        }
        // Between rays the road keeps its last offset from the curve; long without one, the curve rules.
        const bool onRoad = data.TimeSinceLastValidRaycast <= kRoadMemory;
        const float y = onRoad ? data.LastYPoint + (p.y - data.LastYBezierPos) : p.y;
        const Vector3 wantUp =
            onRoad && data.RaycastUpVector.sqrMagnitude() > 0.5f ? data.RaycastUpVector : Vector3::up();
        v->up = teleport ? wantUp : Vector3::slerp(v->up, wantUp, std::min(1.0f, 10.0f * dt)).normalized();
        if (v->up.sqrMagnitude() < 0.5f) v->up = Vector3::up();

        Vector3 forward = Vector3::projectOnPlane(tangent, v->up).normalized();
        if (forward.sqrMagnitude() < 0.5f) forward = tangent;
        Quaternion rot = Quaternion::lookRotation(forward, v->up);
        if (v->blendT < 1.0f) {
            v->blendT = std::min(1.0f, v->blendT + dt / kBlendTime);
            rot = Quaternion::slerp(v->blendFrom, rot, v->blendT);
        }
        if (data.IsChangingLane) {
            data.LaneChangePositionOffset *= std::exp(-dt * 3.0f / kBlendTime);
            if (data.LaneChangePositionOffset.sqrMagnitude() < 4e-4f) {
                data.LaneChangePositionOffset = Vector3{};
                data.IsChangingLane = false;
            }
        }
        const Vector3 pos = Vector3{p.x, y, p.z} + data.LaneChangePositionOffset;
        engine::Rigidbody* rb = v->Body.get();
        if (teleport && rb) {
            rb->setPosition(pos);
            rb->setRotation(rot);
        } else {
            v->transform()->setPositionAndRotation(pos, rot);
        }
        data.LastTargetPosition = curve.pointAt(std::min(v->Progress + kTargetAhead, curve.length()));
        data.Speed = v->speedMps * kMpsToMph;
        if (v->CalculationMode <= 2 && dt > 0.0f) {
            const float spin = data.Speed * kWheelSpin * dt;
            for (auto& w : data.Wheels)
                if (engine::Transform* wt = w.get()) wt->rotate(Vector3{spin, 0, 0});
        }
    }

    // ---- levels of detail ----
    int nextMode(const TrafficVehicle* v, float d) const {
        const float m0 = self.Mode0Distance, m1 = self.Mode1Distance, m2 = self.Mode2Distance;
        const int raw = modeFor(d, m0, m1, m2);
        if (v->CalculationMode < 0 || raw <= v->CalculationMode) return raw;
        // Going farther: only once clearly past the line, so a vehicle on it does not flicker.
        const int far = modeFor(d - kModeHysteresis, m0, m1, m2);
        return std::max(far, v->CalculationMode);
    }
    void applyMode(TrafficVehicle* v, int mode) {
        if (mode == v->CalculationMode) return;
        v->CalculationMode = mode;
        VehicleTrafficData& data = *v->Data;
        if (mode == 3 && !data.IsOnRoad) putBack(v);
        // Wheel colliders only matter while the car drives physically; on its lane it is kinematic.
        if (TrafficCarController* c = v->Controller.get()) c->SetWheelCollidersActive(!data.IsOnRoad);
        if (AIVehicleLaneData* e = entryOf(v)) e->CalculationMode = mode;
    }
    // An off-lane vehicle far from everyone goes back on its lane, whole again.
    void putBack(TrafficVehicle* v) {
        VehicleTrafficData& data = *v->Data;
        if (engine::Rigidbody* rb = v->Body.get()) {
            rb->setVelocity(Vector3{});
            rb->setAngularVelocity(Vector3{});
            rb->setIsKinematic(true);
        }
        v->speedMps = 0.0f;
        if (active && active->valid(v->RoadID, v->LaneID)) {
            const LaneBezier& curve = *active->info(v->RoadID, v->LaneID).curve;
            float s = curve.nearestDistance(v->transform()->position());
            // Step back to a free place so it does not land on another car.
            for (int i = 0; i < 20 && laneGap(v->RoadID, v->LaneID, s, v->VehicleID) < self.FollowDistance;
                 ++i)
                s = std::max(0.0f, s - self.FollowDistance);
            seat(v, v->RoadID, v->LaneID, s, Seat::Teleport);
        }
        data.IsOnRoad = true;
        v->offLane = false;
        if (TrafficCarController* c = v->Controller.get()) c->ResetVehicle();
    }

    // ---- per frame ----
    void tick(float dt) {
        refreshWatch();
        for (int id = 0; id < pool.slots(); ++id) {
            TrafficVehicle* v = pool.get(id);
            if (!v) {
                dropDead(id); // destroyed from outside: its lane forgets it
                continue;
            }
            if (v->RoadID < 0) { // parked: waiting for a free place
                v->recycleWait -= dt;
                if (v->recycleWait <= 0.0f && !placeAnywhere(v)) v->recycleWait = kRecycleRetry;
                if (v->RoadID < 0) continue;
            }
            VehicleTrafficData& data = *v->Data;
            if (!v->offLane && !data.IsOnRoad) v->offLane = true; // knocked off by its controller
            if (v->offLane && data.IsOnRoad) rejoin(v);           // its controller brought it back
            const float d = watchDistance(v->transform()->position());
            applyMode(v, nextMode(v, d));
            // Knocked while already far away: nothing drives it back, so it goes back at once.
            if (v->CalculationMode == 3 && !data.IsOnRoad) putBack(v);
            // Far away, or waiting at a dead end where nobody sees it go: back into the traffic.
            const bool far = !watch.empty() && d > self.RecycleDistance;
            const bool deadEnd = v->nextJoint < 0 && !v->offLane && d > self.SpawnDistanceMin &&
                                 v->speedMps < 0.1f &&
                                 v->Progress > active->info(v->RoadID, v->LaneID).curve->length() - 1.0f;
            if (data.IsOnRoad && (far || deadEnd)) {
                v->recycleWait -= dt;
                if (v->recycleWait <= 0.0f) {
                    Spot spot;
                    if (findSpot(kAny, kAny, v->VehicleID, spot)) {
                        v->speedMps = active->info(spot.road, spot.lane).speedMps * v->speedFactor;
                        seat(v, spot.road, spot.lane, spot.progress, Seat::Teleport);
                        applyMode(v, nextMode(v, watchDistance(v->transform()->position())));
                    } else {
                        v->recycleWait = kRecycleRetry;
                    }
                }
            }
            if (v->offLane) followOffLane(v);
        }
        if (dt > 0.0f) {
            for (int r = 0; r < active->roadCount(); ++r)
                for (int l = 0; l < active->laneCount(r); ++l)
                    driveLane(r, l, dt);
            for (const Transfer& t : transfers) {
                seat(t.v, t.road, t.lane, t.progress, t.how);
            }
            transfers.clear();
            entering.clear();
        }
        for (int id = 0; id < pool.slots(); ++id) {
            TrafficVehicle* v = pool.get(id);
            if (!v || v->RoadID < 0 || v->offLane) continue;
            if (dt > 0.0f) pose(v, dt, false, false);
        }
        for (int r = 0; r < active->roadCount(); ++r)
            for (int l = 0; l < active->laneCount(r); ++l) {
                TrafficLaneData& lane = active->lane(r, l);
                int on = 0, off = 0;
                for (auto& e : lane.ActiveAIVehicles) {
                    TrafficVehicle* v = pool.get(e.VehicleID);
                    if (!v) continue;
                    e.VehicleSpeed = v->speedMps * kMpsToMph;
                    e.CalculationMode = v->CalculationMode;
                    v->LastBlockageReason = e.LastBlockageReason;
                    (v->offLane ? off : on)++;
                }
                lane.TotalActiveAIVehicles = on;
                lane.TotalInactiveAIVehicles = off;
            }
    }
    void dropDead(int id) {
        if (static_cast<int>(dropped.size()) <= id) dropped.resize(static_cast<size_t>(id) + 1, false);
        if (dropped[static_cast<size_t>(id)] || !active) return;
        dropped[static_cast<size_t>(id)] = true;
        for (auto& road : active->data().RoadData)
            for (auto& lane : road.Lanes) {
                auto& list = lane.ActiveAIVehicles;
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [&](const AIVehicleLaneData& e) { return e.VehicleID == id; }),
                           list.end());
            }
    }
    // Its controller ended the drive back: on the lane again, eased from where it stopped.
    void rejoin(TrafficVehicle* v) {
        const LaneBezier& curve = *active->info(v->RoadID, v->LaneID).curve;
        const Vector3 p = v->transform()->position();
        float d2 = 0.0f;
        float s = curve.nearestDistanceNear(p, v->Progress, 150.0f, &d2);
        if (d2 > 30.0f * 30.0f) s = curve.nearestDistance(p);
        if (engine::Rigidbody* rb = v->Body.get()) rb->setIsKinematic(true);
        seat(v, v->RoadID, v->LaneID, s, Seat::Blend);
    }
    // Off its lane the vehicle drives itself; it still holds up followers while on the lane's width.
    void followOffLane(TrafficVehicle* v) {
        const TrafficMap::LaneInfo& info = active->info(v->RoadID, v->LaneID);
        const Vector3 p = v->transform()->position();
        float d2 = 0.0f;
        v->Progress = info.curve->nearestDistanceNear(p, v->Progress, 40.0f, &d2);
        v->blocksLane = d2 < info.width * info.width;
        if (engine::Rigidbody* rb = v->Body.get())
            v->speedMps = std::max(0.0f, Vector3::dot(rb->velocity(), info.curve->tangentAt(v->Progress)));
        if (AIVehicleLaneData* e = entryOf(v)) e->VehicleProgress = v->Progress;
    }

    // Whether the lanes a connector cuts across leave room to go now: nobody on a crossing
    // connector short of the crossing, and nobody on a crossed lane within three seconds of it.
    bool crossingsClear(int road, int lane, int selfId) {
        for (const TrafficMap::Crossing& k : active->info(road, lane).crossings) {
            const TrafficLaneData& other = active->lane(k.road, k.lane);
            if (other.DontWaitForThisLane) continue;
            const bool connector = active->info(k.road, k.lane).connector;
            if (connector &&
                std::find(entering.begin(), entering.end(), std::pair{k.road, k.lane}) != entering.end())
                return false;
            for (const auto& e : other.ActiveAIVehicles) {
                TrafficVehicle* o = pool.get(e.VehicleID);
                if (!o || e.VehicleID == selfId || (o->offLane && !o->blocksLane)) continue;
                const float before = connector ? k.at + 1.0f : o->speedMps * 3.0f + 10.0f;
                if (e.VehicleProgress > k.at - before && e.VehicleProgress < k.at + 4.0f) return false;
            }
        }
        return true;
    }
    // Whether a vehicle may leave for the next lane now.
    bool mayEnter(int road, int lane, float entry, int selfId) {
        return clearAt(road, lane, entry, selfId) && crossingsClear(road, lane, selfId);
    }
    // Nearest point ahead where a vehicle on a connector is about to cut across this lane (m along
    // the lane); infinity when there is none within `look`.
    float crossingAhead(const TrafficMap::LaneInfo& info, float at, float look, int selfId) {
        float best = kInf;
        for (const TrafficMap::Crossing& k : info.crossers) {
            if (k.at < at || k.at - at > look || k.at >= best) continue;
            for (const auto& e : active->lane(k.road, k.lane).ActiveAIVehicles)
                if (e.VehicleID != selfId && e.VehicleProgress < k.self + 3.0f) {
                    best = k.at;
                    break;
                }
        }
        return best;
    }
    // Whether a vehicle may enter `lane` at `entry` without cutting in on someone.
    bool clearAt(int road, int lane, float entry, int selfId) {
        const float f = self.FollowDistance;
        for (auto& e : active->lane(road, lane).ActiveAIVehicles) {
            if (e.VehicleID == selfId) continue;
            TrafficVehicle* o = pool.get(e.VehicleID);
            if (o && o->offLane && !o->blocksLane) continue;
            if (e.VehicleProgress > entry - 1.5f * f && e.VehicleProgress < entry + f) return false;
        }
        for (const Transfer& t : transfers) // another car moving in this frame
            if (t.road == road && t.lane == lane && t.v->VehicleID != selfId &&
                std::fabs(t.progress - entry) < f)
                return false;
        return true;
    }
    // First vehicle on a lane at or past `from` that holds traffic up; null when none.
    TrafficVehicle* firstFrom(int road, int lane, float from, int selfId) {
        for (auto& e : active->lane(road, lane).ActiveAIVehicles) {
            if (e.VehicleProgress < from || e.VehicleID == selfId) continue;
            TrafficVehicle* o = pool.get(e.VehicleID);
            if (o && (!o->offLane || o->blocksLane)) return o;
        }
        return nullptr;
    }

    // Where a vehicle leaves its lane next: the exit it will take, else the lane's end and the
    // continuation it picked. False at a dead end.
    struct Way {
        float at = 0.0f; // m along the current lane
        int road = -1, lane = -1;
        float entry = 0.0f;
        bool exit = false;
    };
    bool nextWay(const TrafficVehicle* v, const TrafficLaneData& lane, const TrafficMap::LaneInfo& info,
                 Way& w) {
        if (v->turnAtNext && v->nextBranch < info.branches.size()) {
            const TrafficMap::Branch& b = info.branches[v->nextBranch];
            w = {b.progress, b.road, b.lane, b.entry, true};
            return true;
        }
        if (v->nextJoint < 0) return false;
        const JointLaneData& j = lane.JointLanes[static_cast<size_t>(v->nextJoint)];
        w = {info.curve->length(), j.RoadID, j.LaneID, info.jointEntry[static_cast<size_t>(v->nextJoint)],
             false};
        return true;
    }

    void driveLane(int road, int laneId, float dt) {
        TrafficLaneData& lane = active->lane(road, laneId);
        auto& list = lane.ActiveAIVehicles;
        std::stable_sort(list.begin(), list.end(),
                         [](const AIVehicleLaneData& a, const AIVehicleLaneData& b) {
                             return a.VehicleProgress < b.VehicleProgress;
                         });
        const TrafficMap::LaneInfo& info = active->info(road, laneId);
        const float len = info.curve->length();
        const float keep = self.FollowDistance;
        const int frame = engine::Time::frameCount();
        // Leaders first, so each follower sees where the one ahead has got to this frame.
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            AIVehicleLaneData& e = list[static_cast<size_t>(i)];
            TrafficVehicle* v = pool.get(e.VehicleID);
            if (!v || v->offLane || v->movedFrame == frame) continue;
            v->movedFrame = frame;
            VehicleTrafficData& data = *v->Data;
            const float at = e.VehicleProgress;
            const float target = info.speedMps * v->speedFactor;
            float wanted = target;
            BlockageReason reason = BlockageReason::None;
            auto obstacle = [&](float gap, float speed, BlockageReason why) {
                const float allowed = allowedSpeed(gap, speed, keep);
                if (allowed < wanted) {
                    wanted = allowed;
                    reason = allowed < target - 0.05f ? why : BlockageReason::None;
                }
            };
            const float look = keep + target * target / (2.0f * kComfortBrake) + 10.0f;

            // The vehicle ahead on this lane; with none, what waits past the way it leaves the lane.
            TrafficVehicle* leader = nullptr;
            float leaderProgress = 0.0f;
            for (size_t j = static_cast<size_t>(i) + 1; j < list.size(); ++j) {
                TrafficVehicle* o = pool.get(list[j].VehicleID);
                if (o && (!o->offLane || o->blocksLane)) {
                    leader = o;
                    leaderProgress = list[j].VehicleProgress;
                    break;
                }
            }
            Way way;
            const bool hasWay = nextWay(v, lane, info, way);
            if (leader) obstacle(leaderProgress - at, leader->speedMps, BlockageReason::AI);
            // Let a car already cutting across this lane go by.
            if (const float cross = crossingAhead(info, at, look, v->VehicleID); cross < kInf)
                obstacle(cross - at + keep * 0.5f, 0.0f, BlockageReason::AI);
            if (hasWay && way.at - at < look) {
                const float toWay = way.at - at;
                if (!mayEnter(way.road, way.lane, way.entry, v->VehicleID)) {
                    // Wait at a lane's end for room on the next one; an exit with no room is passed by.
                    if (!way.exit) obstacle(toWay + keep, 0.0f, BlockageReason::AI);
                } else if (TrafficVehicle* o = firstFrom(way.road, way.lane, way.entry, v->VehicleID)) {
                    obstacle(toWay + (o->Progress - way.entry), o->speedMps, BlockageReason::AI);
                }
            } else if (!hasWay && len - at < look) {
                obstacle(len - at + keep, 0.0f, BlockageReason::None); // a dead end: stop at it
            }
            // A slower lane ahead (a junction's bend): be down to its speed on arrival.
            if (hasWay) {
                const float nextSpeed = active->info(way.road, way.lane).speedMps * v->speedFactor;
                if (nextSpeed < wanted) obstacle(way.at - at + keep, nextSpeed, BlockageReason::None);
            }

            // The player's body in the lane ahead.
            if (self.PlayerLayers != 0 && v->CalculationMode <= 2) {
                e.TimeUntilNextProgressCheck -= dt;
                if (v->CalculationMode == 0 || e.TimeUntilNextProgressCheck <= 0.0f) {
                    e.TimeUntilNextProgressCheck = v->CalculationMode == 1 ? 0.1f : 0.25f;
                    v->playerGap = castForPlayer(v, info, look);
                }
                // Only a player it can see: not one behind the car ahead.
                const bool hidden = leader && leaderProgress - at < v->playerGap;
                if (v->playerGap < kInf && !hidden)
                    obstacle(v->playerGap + keep * 0.5f, 0.0f, BlockageReason::Player);
            } else {
                v->playerGap = kInf;
            }

            // Kept waiting at the end (a turn across busy lanes): try another way on.
            if (hasWay && !way.exit && len - at < keep && v->speedMps < 0.1f) {
                v->endWait += dt;
                if (v->endWait > kEndPatience && lane.JointLanes.size() > 1) {
                    const int n = static_cast<int>(lane.JointLanes.size());
                    v->nextJoint = (v->nextJoint + engine::Random::range(1, n)) % n;
                    v->endWait = 0.0f;
                }
            } else {
                v->endWait = 0.0f;
            }

            const float rate = wanted > v->speedMps ? kAccel : kMaxBrake;
            v->speedMps = engine::Mathf::moveTowards(v->speedMps, wanted, rate * dt);
            float next = at + v->speedMps * dt;
            if (leader && next > leaderProgress - keep * 0.5f) {
                // Never into the car ahead, whatever the braking could do.
                next = std::max(at, leaderProgress - keep * 0.5f);
                v->speedMps = std::min(v->speedMps, leader->speedMps);
            }
            if (v->playerGap < kInf) v->playerGap -= next - at;

            e.TimeUntilHornCanBeUsedAgain = std::max(0.0f, e.TimeUntilHornCanBeUsedAgain - dt);
            if (reason == BlockageReason::Player && e.TimeUntilHornCanBeUsedAgain <= 0.0f) {
                if (data.HornAudio) data.HornAudio->Play();
                e.TimeUntilHornCanBeUsedAgain = self.HornCooldown;
            }
            e.LastBlockageReason = reason;

            // Exits passed by: the one it meant to take, if it is free; the others just go by.
            while (v->nextBranch < info.branches.size() && info.branches[v->nextBranch].progress <= next) {
                const TrafficMap::Branch& b = info.branches[v->nextBranch];
                if (v->turnAtNext && mayEnter(b.road, b.lane, b.entry, v->VehicleID)) {
                    e.VehicleProgress = v->Progress = next;
                    entering.emplace_back(b.road, b.lane);
                    transfers.push_back({v, b.road, b.lane, b.entry + (next - b.progress), Seat::Continue});
                    break;
                }
                ++v->nextBranch;
                rollTurn(v);
            }
            if (!transfers.empty() && transfers.back().v == v) continue;
            if (next >= len) {
                if (hasWay && !way.exit && mayEnter(way.road, way.lane, way.entry, v->VehicleID)) {
                    entering.emplace_back(way.road, way.lane);
                    // Straight on across a wrap seam is a jump; anywhere else the next lane starts here.
                    const Vector3 from = info.curve->pointAt(len);
                    const Vector3 to = active->info(way.road, way.lane).curve->pointAt(way.entry);
                    const Seat how = Vector3::distance(from, to) > 2.0f ? Seat::Teleport : Seat::Continue;
                    e.VehicleProgress = v->Progress = next;
                    transfers.push_back({v, way.road, way.lane, way.entry + (next - len), how});
                    continue;
                }
                next = len;
                v->speedMps = 0.0f;
            }
            e.VehicleProgress = v->Progress = next;
        }
    }

    // Metres from the vehicle to the player's body ahead in its lane (infinity when none).
    float castForPlayer(TrafficVehicle* v, const TrafficMap::LaneInfo& info, float look) {
        const Vector3 dir = info.curve->tangentAt(v->Progress);
        const Vector3 origin = v->transform()->position() + v->up * 1.0f;
        const float radius = std::min(1.2f, info.width * 0.35f);
        engine::RaycastHit hit;
        if (engine::Physics::SphereCast(origin, radius, dir, hit, look, self.PlayerLayers,
                                        engine::QueryTriggerInteraction::Ignore))
            return hit.distance;
        return kInf;
    }

    // ---- sparks ----
    void buildSparks() {
        if (sparksBuilt) return;
        sparksBuilt = true;
        if (self.SparkTemplate.empty()) return;
        for (int i = 0; i < self.SparkPoolSize; ++i) {
            engine::GameObject* go = engine::Resources::instantiate(self.SparkTemplate.name);
            if (!go) break; // instantiate logged why
            go->transform()->setParent(self.transform());
            sparks.emplace_back(go);
        }
    }
};

TrafficLaneManager::TrafficLaneManager() : impl_(std::make_unique<Impl>(*this)) {}
TrafficLaneManager::~TrafficLaneManager() = default;

void TrafficLaneManager::awake() {
    claimInstance(this);
}

void TrafficLaneManager::start() {
    impl_->buildSparks();
}

void TrafficLaneManager::onDestroy() {
    impl_->pool.destroyAll();
}

void TrafficLaneManager::addMonitoredTransform(engine::Transform* target) {
    if (!target) {
        engine::Log::warning("TrafficLaneManager: addMonitoredTransform given no transform");
        return;
    }
    for (auto& r : impl_->monitored)
        if (r.get() == target) return;
    impl_->monitored.emplace_back(target);
}

void TrafficLaneManager::setActiveMap(int mapId) {
    impl_->activate(mapId);
}

void TrafficLaneManager::spawnRandomTrafficVehicle(int road, int lane) {
    Impl& m = *impl_;
    TrafficMap* map = m.current();
    if (!map) {
        engine::Log::error("TrafficLaneManager: no lane network is active; no vehicle spawned");
        return;
    }
    if (road != kAny && (road < 0 || road >= map->roadCount())) {
        engine::Log::error("TrafficLaneManager: spawn on road " + std::to_string(road) + ", but map " +
                           std::to_string(map->id()) + " has " + std::to_string(map->roadCount()) + " roads");
        return;
    }
    if (lane != kAny) {
        bool any = false;
        for (int r = 0; r < map->roadCount(); ++r)
            if ((road == kAny || r == road) && lane >= 0 && lane < map->laneCount(r)) any = true;
        if (!any) {
            engine::Log::error("TrafficLaneManager: spawn on lane " + std::to_string(lane) + ", which road " +
                               std::to_string(road) + " does not have");
            return;
        }
    }
    std::vector<const engine::TemplateRef*> templates;
    for (auto& t : TrafficTemplates)
        if (!t.empty()) templates.push_back(&t);
    if (templates.empty()) {
        engine::Log::error("TrafficLaneManager: no TrafficTemplates set; no vehicle spawned");
        return;
    }
    Impl::Spot spot;
    if (!m.findSpot(road, lane, -1, spot) && !m.randomSpot(road, lane, -1, SpawnDistanceMin, spot)) {
        engine::Log::warning("TrafficLaneManager: no free place on the lanes; no vehicle spawned");
        return;
    }
    const auto& name =
        templates[static_cast<size_t>(engine::Random::range(0, static_cast<int>(templates.size())))];
    TrafficVehicle* v = m.pool.create(name->name);
    if (!v) return;
    v->speedFactor = engine::Random::range(0.92f, 1.04f);
    v->speedMps = map->info(spot.road, spot.lane).speedMps * v->speedFactor;
    if (engine::Rigidbody* rb = v->Body.get()) rb->setIsKinematic(true);
    m.seat(v, spot.road, spot.lane, spot.progress, Impl::Seat::Teleport);
    if (TrafficCarController* c = v->Controller.get())
        c->Setup(v->Body.get(), v->Data.get(), v->HazardsOff.get(), v->HazardsOn.get());
    m.refreshWatch();
    m.applyMode(v, m.nextMode(v, m.watchDistance(v->transform()->position())));
}

bool TrafficLaneManager::placeVehicle(int vehicleId, int road, int lane, float progress) {
    Impl& m = *impl_;
    TrafficMap* map = m.current();
    TrafficVehicle* v = m.pool.get(vehicleId);
    if (!map || !v || !map->valid(road, lane)) {
        engine::Log::error("TrafficLaneManager: cannot place vehicle " + std::to_string(vehicleId) +
                           " on road " + std::to_string(road) + " lane " + std::to_string(lane));
        return false;
    }
    if (engine::Rigidbody* rb = v->Body.get()) rb->setIsKinematic(true);
    v->Data->IsOnRoad = true;
    v->speedMps = map->info(road, lane).speedMps * v->speedFactor;
    m.seat(v, road, lane, progress, Impl::Seat::Teleport);
    m.refreshWatch();
    m.applyMode(v, m.nextMode(v, m.watchDistance(v->transform()->position())));
    return true;
}

void TrafficLaneManager::update() {
    Impl& m = *impl_;
    if (!m.current()) return;
    m.tick(engine::Time::deltaTime());
    for (int id = 0; id < m.pool.slots(); ++id) {
        TrafficVehicle* v = m.pool.get(id);
        if (!v || v->RoadID < 0 || v->CalculationMode > 2) continue;
        if (TrafficCarController* c = v->Controller.get()) c->TrafficAIUpdate();
    }
}

void TrafficLaneManager::fixedUpdate() {
    Impl& m = *impl_;
    for (int id = 0; id < m.pool.slots(); ++id) {
        TrafficVehicle* v = m.pool.get(id);
        if (!v || v->RoadID < 0) continue;
        if (TrafficCarController* c = v->Controller.get()) c->TrafficAIFixedUpdate();
    }
}

void TrafficLaneManager::PlaySparkAt(const engine::Vector3& point) {
    Impl& m = *impl_;
    m.buildSparks();
    if (m.sparks.empty()) return;
    m.sparks[m.nextSpark % m.sparks.size()].PlayAt(point);
    ++m.nextSpark;
}

MapTrafficData* TrafficLaneManager::activeMapData() {
    TrafficMap* map = impl_->current();
    return map ? &map->data() : nullptr;
}

int TrafficLaneManager::vehicleCount() const {
    return impl_->pool.slots();
}

TrafficVehicle* TrafficLaneManager::vehicle(int vehicleId) const {
    return impl_->pool.get(vehicleId);
}

} // namespace traffic
