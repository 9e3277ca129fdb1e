/*
 * Collects scene objects as JSON entries in one growing list and prints them as text. add() hands
 * out the ids by which the setters and addComponent() find an entry again, and the mesh, static
 * and prop helpers are built from those same calls. An id is a position in the list, so objects
 * must never be removed or reordered.
 */
#include "tools/contentgen/SceneDoc.h"

#include <cctype>
#include <cmath>

namespace contentgen {
namespace {

// Works in double so the JSON shows 0.23 and not the longer digits of the float. A value such as
// -0.0004 rounds to -0.0, which the last line turns into plain zero.
double rounded(float v) {
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;
}

} // namespace

ojson SceneDoc::vec(Vector3 v) {
    return ojson::array({rounded(v.x), rounded(v.y), rounded(v.z)});
}

int SceneDoc::add(const std::string& name, int parent, Vector3 position, Vector3 euler) {
    const int id = static_cast<int>(objects_.size()) + 1;
    ojson o;
    o["id"] = id;
    o["name"] = name;
    if (parent > 0) o["parent"] = parent;
    o["position"] = vec(position);
    if (!(euler == Vector3::zero())) o["rotation"] = vec(euler);
    objects_.push_back(std::move(o));
    return id;
}

// Id 1 is index 0. Id 0 wraps to a huge index, so at() throws, as it does for an id not handed out
// yet. The reference can go stale once a later add() grows the list.
ojson& SceneDoc::object(int id) {
    return objects_.at(static_cast<size_t>(id - 1));
}

void SceneDoc::setLayer(int id, const std::string& layer) {
    object(id)["layer"] = layer;
}
void SceneDoc::setTag(int id, const std::string& tag) {
    object(id)["tag"] = tag;
}
void SceneDoc::setScale(int id, Vector3 scale) {
    object(id)["scale"] = vec(scale);
}
void SceneDoc::setActive(int id, bool active) {
    object(id)["active"] = active;
}

ojson& SceneDoc::addComponent(int id, const std::string& type, ojson fields) {
    ojson& o = object(id);
    if (!o.contains("components")) o["components"] = ojson::array();
    ojson c;
    c["type"] = type;
    c["fields"] = std::move(fields);
    o["components"].push_back(std::move(c));
    return o["components"].back()["fields"];
}

void SceneDoc::addStatic(int id, const std::string& mesh, const std::vector<std::string>& materials,
                         const std::string& colliderMesh, bool withCollider) {
    addMesh(id, mesh, materials);
    if (withCollider) addComponent(id, "MeshCollider", {{"sharedMesh", colliderMesh}});
}

void SceneDoc::addProps(int parent, const std::vector<WorldProp>& props, bool withColliders) {
    const int propsId = add("Props", parent);
    int n = 0;
    for (const WorldProp& p : props) {
        // Cuts the five characters of "prop_" and anything from the next underscore on, so
        // "prop_haybale" becomes "Haybale". The number runs across all kinds: a hay bale that
        // comes third is Haybale3.
        std::string label = p.mesh.substr(5);
        label = label.substr(0, label.find('_'));
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        const int id = add(label + std::to_string(++n), propsId, p.position, {0, p.yaw, 0});
        setTag(id, "props");
        setLayer(id, "Props");
        addMesh(id, p.mesh, {"mat_props"});
        if (withColliders) {
            addComponent(id, "BoxCollider", {{"center", vec({0, p.box.y * 0.5f, 0})}, {"size", vec(p.box)}});
            addComponent(id, "Rigidbody", {{"mass", p.mesh == "prop_haybale" ? 60.0f : 12.0f}});
        }
    }
}

void SceneDoc::addMesh(int id, const std::string& mesh, const std::vector<std::string>& materials) {
    addComponent(id, "MeshFilter", {{"mesh", mesh}});
    addComponent(id, "MeshRenderer", {{"materials", materials}});
}

std::string SceneDoc::dump() const {
    std::string out = "{\"objects\": [\n";
    for (size_t i = 0; i < objects_.size(); ++i) {
        out += "  ";
        out += objects_[i].dump();
        // JSON allows no comma after the last entry.
        out += i + 1 < objects_.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}

} // namespace contentgen
