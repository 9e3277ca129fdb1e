/*
 * Builds a map's lanes and the links between them in memory, answers point queries along a lane,
 * and turns the result into JSON text. Roads come first, then the lanes inside them; joints are
 * added before the links they hold. Ids are positions in the owning vector, so removing or
 * reordering entries would leave ids and stored links pointing at the wrong element. The point
 * queries are static and work on a lane alone.
 */
#include "tools/contentgen/LaneNetwork.h"

#include <cmath>
#include <limits>

namespace contentgen {

int LaneNetwork::addRoad(const std::string& roadName, float speedLimit) {
    Road r;
    r.id = static_cast<int>(roads.size());
    r.name = roadName;
    r.speedLimit = speedLimit;
    roads.push_back(std::move(r));
    return roads.back().id;
}

// The returned id counts within this road, so a lane is identified by road and lane together. An
// unknown road, negative included, makes at() throw std::out_of_range before anything is added.
int LaneNetwork::addLane(int road, int direction, float width, std::vector<Vector3> points) {
    Road& r = roads.at(static_cast<size_t>(road));
    Lane l;
    l.id = static_cast<int>(r.lanes.size());
    l.direction = direction;
    l.width = width;
    l.points = std::move(points);
    r.lanes.push_back(std::move(l));
    return r.lanes.back().id;
}

int LaneNetwork::addJoint(const std::string& kind, Vector3 position) {
    Joint j;
    j.id = static_cast<int>(joints.size());
    j.kind = kind;
    j.position = position;
    joints.push_back(std::move(j));
    return joints.back().id;
}

// Checks the joint index through at(), but stores both ends as given, so the caller supplies valid
// road, lane and point indices.
void LaneNetwork::link(int joint, LaneRef from, LaneRef to) {
    joints.at(static_cast<size_t>(joint)).links.push_back({from, to});
}

int LaneNetwork::nearestPoint(const Lane& lane, Vector3 p) {
    int best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = 0; i < lane.points.size(); ++i) {
        const float d = Vector3::distance(lane.points[i], p);
        // The strict comparison keeps the earliest point on a tie. A lane without points yields 0,
        // which is not a usable index there.
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int LaneNetwork::pointAfter(const Lane& lane, Vector3 p) {
    const int n = nearestPoint(lane, p);
    if (n + 1 >= static_cast<int>(lane.points.size())) return n;
    const Vector3 dir = lane.points[static_cast<size_t>(n) + 1] - lane.points[static_cast<size_t>(n)];
    // The sign tells whether the nearest point lies ahead of p along the segment leaving it. With
    // points at 0, 10 and 20 and p at 12, the nearest is 10, which is behind, so the result is
    // index 2.
    return Vector3::dot(lane.points[static_cast<size_t>(n)] - p, dir) >= 0 ? n : n + 1;
}

int LaneNetwork::pointBefore(const Lane& lane, Vector3 p) {
    const int n = nearestPoint(lane, p);
    if (n == 0) return 0;
    const Vector3 dir = lane.points[static_cast<size_t>(n)] - lane.points[static_cast<size_t>(n) - 1];
    // Mirrors pointAfter with the segment arriving at the point: for points 0, 10, 20 and p at 8,
    // the nearest is 10, already ahead, so index 0 is returned. A point exactly level with p
    // counts as before it.
    return Vector3::dot(lane.points[static_cast<size_t>(n)] - p, dir) <= 0 ? n : n - 1;
}

std::string LaneNetwork::dump() const {
    ojson doc;
    doc["format"] = "sideslip-lanes";
    doc["version"] = 1;
    doc["map"] = map;
    doc["name"] = name;
    ojson rs = ojson::array();
    for (auto& r : roads) {
        ojson jr;
        jr["id"] = r.id;
        jr["name"] = r.name;
        jr["speedLimit"] = r.speedLimit;
        ojson ls = ojson::array();
        for (auto& l : r.lanes) {
            ojson jl;
            jl["id"] = l.id;
            jl["direction"] = l.direction;
            jl["width"] = l.width;
            ojson pts = ojson::array();
            for (auto& p : l.points)
                pts.push_back(SceneDoc::vec(p));
            jl["points"] = std::move(pts);
            ls.push_back(std::move(jl));
        }
        jr["lanes"] = std::move(ls);
        rs.push_back(std::move(jr));
    }
    doc["roads"] = std::move(rs);
    ojson js = ojson::array();
    for (auto& j : joints) {
        ojson jj;
        jj["id"] = j.id;
        jj["kind"] = j.kind;
        jj["position"] = SceneDoc::vec(j.position);
        ojson links = ojson::array();
        // The JSON library reads a list of pairs that start with strings as an object, while the
        // integer triples stay arrays in road, lane, point order.
        for (auto& [from, to] : j.links)
            links.push_back(
                {{"from", {from.road, from.lane, from.point}}, {"to", {to.road, to.lane, to.point}}});
        jj["links"] = std::move(links);
        js.push_back(std::move(jj));
    }
    doc["joints"] = std::move(js);
    if (!wrap.is_null()) doc["wrap"] = wrap;
    // Copied last, so a member of extra replaces an earlier one of the same name.
    if (extra.is_object())
        for (auto& [k, v] : extra.items())
            doc[k] = v;
    return doc.dump() + "\n";
}

} // namespace contentgen
