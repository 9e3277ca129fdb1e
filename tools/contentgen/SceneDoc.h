#pragma once
// Builds a scene or template document in the engine's file form (engine/core/SceneLoader.h):
// objects with ids, parents, placement, layer, tag and components. Written one object per line, so
// the generated files stay readable and diff well.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace contentgen {

using engine::Vector3;
using ojson = nlohmann::ordered_json;

// A loose prop of a map: a mesh whose box collider sits centred half its height up.
struct WorldProp {
    std::string mesh;
    Vector3 position;
    float yaw;
    Vector3 box; // collider size
};

class SceneDoc {
public:
    // Returns the new object's id; parent 0 makes a root.
    int add(const std::string& name, int parent = 0, Vector3 position = {}, Vector3 euler = {});
    void setLayer(int id, const std::string& layer);
    void setTag(int id, const std::string& tag);
    void setScale(int id, Vector3 scale);
    void setActive(int id, bool active);
    // Adds a component entry and returns its fields object for filling in.
    ojson& addComponent(int id, const std::string& type, ojson fields = ojson::object());
    // MeshFilter + MeshRenderer with the given mesh and materials (resource names).
    void addMesh(int id, const std::string& mesh, const std::vector<std::string>& materials);
    // A static piece of the world: its mesh, plus a mesh collider from `colliderMesh` when asked for.
    void addStatic(int id, const std::string& mesh, const std::vector<std::string>& materials,
                   const std::string& colliderMesh, bool withCollider);
    // The props under a new "Props" object below `parent`, named by their kind and numbered; with
    // colliders they are light rigid bodies that a car knocks over.
    void addProps(int parent, const std::vector<WorldProp>& props, bool withColliders);

    ojson& object(int id);
    int count() const { return static_cast<int>(objects_.size()); }
    const std::vector<ojson>& objects() const { return objects_; }

    std::string dump() const;
    // Numbers rounded to millimetres, as [x, y, z].
    static ojson vec(Vector3 v);

private:
    std::vector<ojson> objects_;
};

} // namespace contentgen
