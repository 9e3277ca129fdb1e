/*
 * Reads a JSON lane file into roads, lanes, links and an optional wrap, checking each value before
 * it is stored. load() fetches the text and parse() does the work in a fixed order: header, roads,
 * joints, then wrap. Roads come before joints because links name roads and lanes by file id, and
 * these are translated into vector indices through maps filled while the roads are read. The first
 * problem stops the parse with a message saying where it is. The output may then be partly filled,
 * so callers must check the result before using it.
 */
#include "packages/traffic/LaneFile.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace traffic {

namespace {

using json = nlohmann::json;

// Accepts whole and fractional JSON numbers up to 1e7 in size, and checks them as double before
// narrowing to float. On failure `out` is left as it was.
bool readNumber(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e7) return false;
    out = static_cast<float>(d);
    return true;
}

// A number written as 1.0 is refused, since the JSON library stores it as floating point.
bool readInt(const json& j, int& out) {
    if (!j.is_number_integer()) return false;
    const auto v = j.get<int64_t>();
    if (v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Stops at the first bad component, so `out` may be partly written on failure; callers discard it
// then.
bool readVector3(const json& j, engine::Vector3& out) {
    return j.is_array() && j.size() == 3 && readNumber(j[0], out.x) && readNumber(j[1], out.y) &&
           readNumber(j[2], out.z);
}

bool readVector2(const json& j, engine::Vector2& out) {
    return j.is_array() && j.size() == 2 && readNumber(j[0], out.x) && readNumber(j[1], out.y);
}

// A member of an object, or null json when the object lacks it.
const json& member(const json& o, const char* key) {
    // Static because a reference to it is returned. Null fails the type tests that follow, so a
    // missing required member and one of the wrong type end in the same error, while optional
    // members are tested for null first.
    static const json none;
    auto it = o.find(key);
    return it == o.end() ? none : *it;
}

} // namespace

bool LaneFile::load(const std::string& path, LaneFile& out, std::string& error) {
    // If the file cannot be opened, `out` is untouched; once parse() starts, it is reset.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!parse(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool LaneFile::parse(const std::string& text, LaneFile& out, std::string& error) {
    out = LaneFile{};
    // The false argument turns exceptions off, so bad syntax gives a discarded value to test
    // instead of a throw.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_object() || member(doc, "format") != "sideslip-lanes") {
        error = "not a lane file (\"format\" must be \"sideslip-lanes\")";
        return false;
    }
    if (member(doc, "version") != 1) {
        error = "unsupported lane file version (expected 1)";
        return false;
    }
    if (!readInt(member(doc, "map"), out.map)) {
        error = "\"map\" must be an integer map id";
        return false;
    }
    // The name is optional: a missing or non-string value keeps the default without an error.
    if (member(doc, "name").is_string()) out.name = member(doc, "name").get<std::string>();

    const json& roads = member(doc, "roads");
    if (!roads.is_array() || roads.empty()) {
        error = "\"roads\" must be a non-empty list";
        return false;
    }
    // File ids -> indices; links name roads and lanes by id.
    std::map<int, int> roadIndex;
    // Entry r belongs to road r, so lane ids need to be unique only within their road. If the
    // second road has id 20 and its first lane has id 5, the link place [20, 5, 3] becomes {1, 0,
    // 3}.
    std::vector<std::map<int, int>> laneIndex;
    for (size_t r = 0; r < roads.size(); ++r) {
        const json& jr = roads[r];
        // Messages give the position in the list, counted from 0, because the id itself may be
        // missing or wrong.
        const std::string where = "road " + std::to_string(r);
        int id = 0;
        if (!jr.is_object() || !readInt(member(jr, "id"), id)) {
            error = where + ": needs an integer \"id\"";
            return false;
        }
        // emplace() refuses a key that is already present, which reveals duplicates; two roads
        // with one id would make links to it ambiguous.
        if (!roadIndex.emplace(id, static_cast<int>(r)).second) {
            error = where + ": duplicate road id " + std::to_string(id);
            return false;
        }
        Road road;
        if (member(jr, "name").is_string()) road.name = member(jr, "name").get<std::string>();
        // Required, unlike the lane width: a missing value arrives as null and fails readNumber.
        if (!readNumber(member(jr, "speedLimit"), road.speedLimit) || road.speedLimit <= 0.0f) {
            error = where + ": \"speedLimit\" must be a positive number (mph)";
            return false;
        }
        const json& lanes = member(jr, "lanes");
        if (!lanes.is_array()) {
            error = where + ": \"lanes\" must be a list";
            return false;
        }
        // Added before the lanes are read, so back() is this road's map and the list stays in step
        // with the roads even when a road has no lanes.
        laneIndex.emplace_back();
        for (size_t l = 0; l < lanes.size(); ++l) {
            const json& jl = lanes[l];
            const std::string lwhere = where + " lane " + std::to_string(l);
            int lid = 0;
            if (!jl.is_object() || !readInt(member(jl, "id"), lid)) {
                error = lwhere + ": needs an integer \"id\"";
                return false;
            }
            if (!laneIndex.back().emplace(lid, static_cast<int>(l)).second) {
                error = lwhere + ": duplicate lane id " + std::to_string(lid);
                return false;
            }
            Lane lane;
            if (!member(jl, "direction").is_null() && !readInt(member(jl, "direction"), lane.direction)) {
                error = lwhere + ": \"direction\" must be 1 or -1";
                return false;
            }
            // A missing or null width keeps the default; a width that is present must be a number
            // above 0.
            if (!member(jl, "width").is_null() &&
                (!readNumber(member(jl, "width"), lane.width) || lane.width <= 0.0f)) {
                error = lwhere + ": \"width\" must be a positive number";
                return false;
            }
            const json& pts = member(jl, "points");
            if (!pts.is_array() || pts.size() < 2) {
                error = lwhere + ": \"points\" must list at least two [x, y, z] points";
                return false;
            }
            for (size_t p = 0; p < pts.size(); ++p) {
                engine::Vector3 v;
                if (!readVector3(pts[p], v)) {
                    error = lwhere + ": point " + std::to_string(p) + " is not [x, y, z]";
                    return false;
                }
                lane.points.push_back(v);
            }
            road.lanes.push_back(std::move(lane));
        }
        // Each pass either appends one road or returns, so the index stored in roadIndex matches
        // the position here.
        out.roads.push_back(std::move(road));
    }

    // Turns a [road, lane, point] triple into indices. It relies on all roads being in `out`
    // already, writes `place` only on success and sets the error itself otherwise.
    auto readPlace = [&](const json& j, Place& place, const std::string& where) {
        int r = 0, l = 0, p = 0;
        if (!j.is_array() || j.size() != 3 || !readInt(j[0], r) || !readInt(j[1], l) || !readInt(j[2], p)) {
            error = where + " must be [road, lane, point]";
            return false;
        }
        auto ri = roadIndex.find(r);
        if (ri == roadIndex.end()) {
            error = where + " names unknown road " + std::to_string(r);
            return false;
        }
        auto li = laneIndex[ri->second].find(l);
        if (li == laneIndex[ri->second].end()) {
            error = where + " names unknown lane " + std::to_string(l) + " of road " + std::to_string(r);
            return false;
        }
        const auto& points = out.roads[ri->second].lanes[li->second].points;
        // The point is already an index counted from 0, not an id, so it is only range-checked: a
        // lane of 4 points accepts 0 to 3.
        if (p < 0 || p >= static_cast<int>(points.size())) {
            error = where + " names point " + std::to_string(p) + " past the lane's " +
                    std::to_string(points.size()) + " points";
            return false;
        }
        place = {ri->second, li->second, p};
        return true;
    };

    // Joints are optional, and a file without them simply has no links.
    const json& joints = member(doc, "joints");
    if (!joints.is_null() && !joints.is_array()) {
        error = "\"joints\" must be a list";
        return false;
    }
    if (joints.is_array()) {
        for (size_t j = 0; j < joints.size(); ++j) {
            const std::string where = "joint " + std::to_string(j);
            // A joint that is not an object yields null here and fails the list test, so the
            // member() calls further down only see objects.
            const json& links = joints[j].is_object() ? member(joints[j], "links") : json();
            if (!links.is_array()) {
                error = where + ": \"links\" must be a list";
                return false;
            }
            // Without an id of its own, a joint takes its position in the list.
            int jointId = static_cast<int>(j);
            if (!member(joints[j], "id").is_null() && !readInt(member(joints[j], "id"), jointId)) {
                error = where + ": \"id\" must be an integer";
                return false;
            }
            std::string kind = "junction";
            if (member(joints[j], "kind").is_string()) kind = member(joints[j], "kind").get<std::string>();
            for (size_t k = 0; k < links.size(); ++k) {
                const std::string lwhere = where + " link " + std::to_string(k);
                if (!links[k].is_object()) {
                    error = lwhere + " must be an object";
                    return false;
                }
                Link link;
                // Joints are flattened: each link carries its joint's id and kind, and no separate
                // joint record is kept.
                link.joint = jointId;
                link.kind = kind;
                // readPlace has already filled in the error, so this only passes the failure on.
                if (!readPlace(member(links[k], "from"), link.from, lwhere + " \"from\"") ||
                    !readPlace(member(links[k], "to"), link.to, lwhere + " \"to\""))
                    return false;
                out.links.push_back(link);
            }
        }
    }

    const json& wrap = member(doc, "wrap");
    if (!wrap.is_null()) {
        // Filled in a local and copied at the end, so `out.wrap` is set only when every member is
        // valid. An absent wrap is no error, but one that is present needs all four members, and
        // equal minZ and maxZ are refused.
        Wrap w;
        if (!wrap.is_object() || !readNumber(member(wrap, "minZ"), w.minZ) ||
            !readNumber(member(wrap, "maxZ"), w.maxZ) || !(w.minZ < w.maxZ) ||
            !readVector2(member(wrap, "pastMax"), w.pastMax) ||
            !readVector2(member(wrap, "pastMin"), w.pastMin)) {
            error = "\"wrap\" needs minZ < maxZ and pastMax / pastMin as [dx, dy]";
            return false;
        }
        w.enabled = true;
        out.wrap = w;
    }
    return true;
}

} // namespace traffic
