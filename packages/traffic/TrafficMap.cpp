/*
 * Builds a map's drivable lane network from a parsed lane file. The constructor first creates
 * every road and lane, then turns each link into either a direct hand-over or a generated curved
 * connector lane, then searches the finished set for places where connectors cross other lanes.
 * Two structures grow in step: data_ holds the road and lane records, and lanes_ holds the curves,
 * speeds, exits and crossings under the same road and lane indexes. The crossing search relies on
 * the connector flags, so it has to run after the last link.
 */
#include "packages/traffic/TrafficMap.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace traffic {

using engine::Vector3;

namespace {
constexpr float kMphToMps = 1.0f / 2.23694f;
constexpr float kLateralAccel = 3.5f; // m/s² a traffic car takes through a bend
constexpr float kMeetGap = 1.0f;      // m: link ends closer than this continue without a connector
constexpr int kConnectorPoints = 8;

// Returns null when there is no current world, so callers test the result before taking its
// transform.
engine::GameObject* node(const std::string& name, engine::Transform* parent, Vector3 position) {
    engine::World* w = engine::World::current();
    if (!w) return nullptr;
    engine::GameObject* go = w->createObject(name);
    if (parent) go->transform()->setParent(parent, false);
    go->transform()->setPosition(position);
    return go;
}

// The tightest bend of a curve, in metres of radius (seen from above).
float tightestRadius(const LaneBezier& c) {
    // Takes the circle through three samples 1.5 m apart: its radius is the product of the sides
    // over four times the triangle's area, and cross is twice that area. Points (0,0), (1,0),
    // (1,1) give 1 * 1 * 1.414 / (2 * 1) = 0.707. Straight triples are skipped, so a straight
    // curve, or one under 3 m, returns 1e9, which leaves the speed limit in charge.
    const float step = 1.5f;
    float best = 1e9f;
    for (float s = step; s + step <= c.length(); s += step) {
        const Vector3 a = c.pointAt(s - step), b = c.pointAt(s), d = c.pointAt(s + step);
        const float ab = std::hypot(b.x - a.x, b.z - a.z), bd = std::hypot(d.x - b.x, d.z - b.z),
                    ad = std::hypot(d.x - a.x, d.z - a.z);
        const float cross = std::fabs((b.x - a.x) * (d.z - a.z) - (b.z - a.z) * (d.x - a.x));
        if (cross > 1e-6f) best = std::min(best, ab * bd * ad / (2.0f * cross));
    }
    return best;
}
} // namespace

// Appends to data_.RoadData, lanes_ and roadNodes_ together, so the returned index is valid in all
// three. Without a scene object, the lanes' nodes hang from the given parent instead.
int TrafficMap::addRoad(const std::string& name, engine::Transform* parent) {
    data_.RoadData.emplace_back();
    TrafficRoadData& rd = data_.RoadData.back();
    engine::GameObject* obj = node(name, parent, Vector3{});
    rd.RoadObj = engine::Ref<engine::GameObject>(obj);
    lanes_.emplace_back();
    roadNodes_.push_back(obj ? obj->transform() : parent);
    data_.RoadCount = static_cast<int>(data_.RoadData.size());
    return data_.RoadCount - 1;
}

// Needs an existing road and at least one point. The end nodes are made before the points are
// moved into the curve, since the vector can't be read afterwards.
int TrafficMap::addLane(int road, std::vector<Vector3> points, float speedLimitMps, float width) {
    TrafficRoadData& rd = data_.RoadData[road];
    const int l = static_cast<int>(rd.Lanes.size());
    const std::string prefix = "Lane" + std::to_string(l);
    rd.Lanes.emplace_back();
    TrafficLaneData& ld = rd.Lanes.back();
    ld.RoadID = road;
    if (auto* s = node(prefix + "Start", roadNodes_[road], points.front())) ld.StartLane = s->transform();
    if (auto* e = node(prefix + "End", roadNodes_[road], points.back())) ld.EndLane = e->transform();
    rd.LaneCount = static_cast<int>(rd.Lanes.size());
    lanes_[road].emplace_back();
    LaneInfo& info = lanes_[road].back();
    info.curve = std::make_unique<LaneBezier>(std::move(points));
    // From v² / r = a, the bend speed is sqrt(a * r): a 20 m radius allows sqrt(3.5 * 20) = 8.4
    // m/s, even where the limit is higher.
    info.speedMps = std::min(speedLimitMps, std::sqrt(kLateralAccel * tightestRadius(*info.curve)));
    info.width = width;
    // A borrowed pointer: the LaneInfo owns the curve, so the record must not outlive it.
    ld.Bezier = info.curve.get();
    return l;
}

void TrafficMap::link(int fromRoad, int fromLane, float fromProgress, bool fromEnd, int toRoad, int toLane,
                      float entry) {
    LaneInfo& from = lanes_[fromRoad][fromLane];
    if (fromEnd) {
        // An exit at the lane's last point becomes a joint. jointEntry runs parallel to
        // JointLanes, so entry i is the distance at which joint i's target lane is joined; push to
        // both or neither.
        TrafficLaneData& ld = data_.RoadData[fromRoad].Lanes[fromLane];
        ld.JointLanes.push_back(JointLaneData{toRoad, toLane});
        ld.JointLaneCount = static_cast<int>(ld.JointLanes.size());
        from.jointEntry.push_back(entry);
    } else {
        // An exit before the end also needs the distance along the lane at which it leaves.
        from.branches.push_back(Branch{fromProgress, toRoad, toLane, entry});
    }
}

TrafficMap::TrafficMap(const LaneFile& file, engine::Transform* parent) : id_(file.map) {
    engine::GameObject* mapNode =
        node("Lanes " + (file.name.empty() ? std::to_string(file.map) : file.name), parent, Vector3{});
    engine::Transform* mapParent = mapNode ? mapNode->transform() : parent;
    for (size_t r = 0; r < file.roads.size(); ++r) {
        const LaneFile::Road& road = file.roads[r];
        const int ri = addRoad("Road " + (road.name.empty() ? std::to_string(r) : road.name), mapParent);
        for (const LaneFile::Lane& lane : road.lanes)
            addLane(ri, lane.points, road.speedLimit * kMphToMps, lane.width);
    }
    std::map<int, int> junctionRoad; // joint id -> its connector road
    for (const LaneFile::Link& k : file.links) {
        const auto& fromPoints = file.roads[k.from.road].lanes[k.from.lane].points;
        const bool fromEnd = k.from.point == static_cast<int>(fromPoints.size()) - 1;
        // These references stay valid while addRoad and addLane grow lanes_ below, because each
        // curve is a separate heap object and only its owning pointer moves.
        const LaneBezier& fromCurve = *lanes_[k.from.road][k.from.lane].curve;
        const LaneBezier& toCurve = *lanes_[k.to.road][k.to.lane].curve;
        const float fromProgress = fromCurve.distanceAtPoint(k.from.point);
        const float entry = toCurve.distanceAtPoint(k.to.point);
        const Vector3 a = fromCurve.pointAt(fromProgress), b = toCurve.pointAt(entry);
        const float gap = Vector3::distance(a, b);
        // Wrap links are joined directly whatever the gap, so no connector is drawn between their
        // ends.
        if (k.kind == "wrap" || gap < kMeetGap) {
            link(k.from.road, k.from.lane, fromProgress, fromEnd, k.to.road, k.to.lane, entry);
            continue;
        }
        // A connector: leaves along the first lane's heading and arrives along the second's.
        auto [it, added] = junctionRoad.emplace(k.joint, 0);
        // Links with the same joint id share one connector road, each adding its own lane to it.
        // The road's name takes the kind of the first such link.
        if (added) {
            it->second = addRoad("Junction " + std::to_string(k.joint) + " (" + k.kind + ")", mapParent);
            data_.RoadData[it->second].IntersectionID = k.joint;
        }
        const int jr = it->second;
        const Vector3 ta = fromCurve.tangentAt(fromProgress), tb = toCurve.tangentAt(entry);
        // Control points sit 40% of the gap out from each end: a 10 m gap gives 4 m, a 2 m gap is
        // raised to 1 m and a 60 m gap is capped at 20 m.
        const float reach = std::clamp(gap * 0.4f, 1.0f, 20.0f);
        const Vector3 c1 = a + ta * reach, c2 = b - tb * reach;
        std::vector<Vector3> pts;
        // Samples the cubic Bezier at nine points, both ends included. At t = 0.5 the weights are
        // 0.125, 0.375, 0.375 and 0.125.
        for (int i = 0; i <= kConnectorPoints; ++i) {
            const float t = static_cast<float>(i) / kConnectorPoints, u = 1.0f - t;
            pts.push_back(a * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + b * (t * t * t));
        }
        // Starts from the slower of the two lanes; addLane may lower it further for the
        // connector's own bend.
        const float speed =
            std::min(lanes_[k.from.road][k.from.lane].speedMps, lanes_[k.to.road][k.to.lane].speedMps);
        const int cl = addLane(jr, std::move(pts), speed, lanes_[k.to.road][k.to.lane].width);
        lanes_[jr][cl].connector = true;
        // The original link becomes two: connector end to target lane, and source lane to
        // connector start.
        link(jr, cl, 0.0f, true, k.to.road, k.to.lane, entry);
        link(k.from.road, k.from.lane, fromProgress, fromEnd, jr, cl, 0.0f);
    }
    findCrossings();
    for (auto& road : lanes_)
        for (auto& info : road)
            std::sort(info.branches.begin(), info.branches.end(),
                      [](const Branch& x, const Branch& y) { return x.progress < y.progress; });
    if (file.wrap.enabled) {
        wraps_ = true;
        // A shift moves a point by one whole span along z: with minZ 0 and maxZ 1000, z = 1005
        // past the maximum becomes 5. The x and y offsets come from the file.
        const float span = file.wrap.maxZ - file.wrap.minZ;
        shiftPastMax_ = {file.wrap.pastMax.x, file.wrap.pastMax.y, -span};
        shiftPastMin_ = {file.wrap.pastMin.x, file.wrap.pastMin.y, span};
    }
}

namespace {
// Where segments ab and cd cross seen from above, as fractions along each; false when they do not.
bool crossXZ(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float& tab, float& tcd) {
    // Solves a + tab * r = c + tcd * s with 2D cross products. For a (0,0) to b (4,0) and c (1,-1)
    // to d (1,1), den is 8, tab 0.25 and tcd 0.5. Parallel or zero-length segments have a den near
    // zero and count as not crossing, even when they overlap.
    const float rx = b.x - a.x, rz = b.z - a.z, sx = d.x - c.x, sz = d.z - c.z;
    const float den = rx * sz - rz * sx;
    if (std::fabs(den) < 1e-9f) return false;
    const float qx = c.x - a.x, qz = c.z - a.z;
    tab = (qx * sz - qz * sx) / den;
    tcd = (qx * rz - qz * rx) / den;
    return tab >= 0.0f && tab <= 1.0f && tcd >= 0.0f && tcd <= 1.0f;
}
} // namespace

// Tests every connector against every other lane, walking both curves in 1 m chords, and keeps at
// most the first accepted crossing per pair, in order along the other lane. Two crossing
// connectors are each visited in turn, so each gets the other in both of its lists.
void TrafficMap::findCrossings() {
    constexpr float kStep = 1.0f, kEndMargin = 1.5f; // m; crossings this near a connector's ends are joins
    for (int cr = 0; cr < roadCount(); ++cr)
        for (int cl = 0; cl < laneCount(cr); ++cl) {
            LaneInfo& c = lanes_[cr][cl];
            if (!c.connector) continue;
            const LaneBezier& cc = *c.curve;
            const Vector3 lo = cc.boundsMin() - Vector3{3, 3, 3}, hi = cc.boundsMax() + Vector3{3, 3, 3};
            for (int r = 0; r < roadCount(); ++r)
                for (int l = 0; l < laneCount(r); ++l) {
                    if (r == cr && l == cl) continue;
                    const LaneBezier& oc = *lanes_[r][l].curve;
                    const Vector3 olo = oc.boundsMin(), ohi = oc.boundsMax();
                    // Cheap rejection by bounding box, padded by 3 m, before the nested walk over
                    // both curves.
                    if (olo.x > hi.x || ohi.x < lo.x || olo.z > hi.z || ohi.z < lo.z) continue;
                    bool found = false;
                    for (float s = 0.0f; s < oc.length() && !found; s += kStep) {
                        const Vector3 p = oc.pointAt(s), q = oc.pointAt(std::min(s + kStep, oc.length()));
                        if (std::max(p.x, q.x) < lo.x || std::min(p.x, q.x) > hi.x ||
                            std::max(p.z, q.z) < lo.z || std::min(p.z, q.z) > hi.z)
                            continue;
                        for (float u = 0.0f; u < cc.length() && !found; u += kStep) {
                            const Vector3 a = cc.pointAt(u), b = cc.pointAt(std::min(u + kStep, cc.length()));
                            float ta = 0.0f, tp = 0.0f;
                            if (!crossXZ(a, b, p, q, ta, tp)) continue;
                            const float self = u + ta * Vector3::distance(a, b);
                            // On a 12 m connector only crossings from 1.5 m to 10.5 m count; one
                            // shorter than 3 m can have none.
                            if (self < kEndMargin || self > cc.length() - kEndMargin) continue;
                            const float at = s + tp * Vector3::distance(p, q);
                            // Both records keep the same order of distances: at is along the
                            // crossed lane, self along the connector.
                            c.crossings.push_back({r, l, at, self});
                            lanes_[r][l].crossers.push_back({cr, cl, at, self});
                            found = true;
                        }
                    }
                }
            // Set for connectors only; other lanes skip this line and keep their default.
            data_.RoadData[cr].Lanes[cl].WaitForClearIntersection = !c.crossings.empty();
        }
}

// Appends without clearing out: p first, then on a wrapping map its two shifted copies. With a
// span of 1000, z = 5 also yields -995 and 1005, which puts a point near one edge beside the
// opposite one.
void TrafficMap::images(Vector3 p, std::vector<Vector3>& out) const {
    out.push_back(p);
    if (wraps_) {
        out.push_back(p + shiftPastMax_);
        out.push_back(p + shiftPastMin_);
    }
}

} // namespace traffic
