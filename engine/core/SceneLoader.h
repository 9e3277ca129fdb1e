#pragma once
// Reads scene and template files into live objects, and writes live objects back to that form.
//
// File form:
//   {"objects": [
//     {"id": 1, "name": "Car", "tag": "Player", "layer": 8, "active": true, "parent": null,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Rigidbody", "enabled": true, "fields": {"mass": 1200}}]},
//     {"id": 2, "template": "car3", "parent": 1, "name": "Spawned", "position": [0, 0, 5]}
//   ]}
// Positions, rotations (Euler degrees) and scales are local to the parent. References inside the file
// are {"ref": id} or {"ref": id, "component": "Type"}. On a template instance, a component entry whose
// type the template root already has sets that component's fields instead of adding another.

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;
using json = nlohmann::json;

struct LoadResult {
    bool ok = true;
    std::vector<std::string> errors;  // one line each: "file: object \"name\": field: why"
    std::vector<GameObject*> roots;   // top-level objects created
    std::vector<GameObject*> created; // every object created, in file order
};

class SceneLoader {
public:
    // Builds the objects of `doc` into `world`. `source` names the file in error lines. When
    // `activate` is false, awake/onEnable are left to the caller (see activateLoaded).
    static LoadResult load(World& world, const json& doc, const std::string& source, bool activate = true);
    // Reads a JSON document; false with a short reason ("parse error at line 3, column 7: ...").
    static bool parse(std::istream& in, json& out, std::string& error);
    // Checks a document without keeping anything: every problem is reported.
    static std::vector<std::string> check(const json& doc, const std::string& source);

    // Writes a subtree in file form; references leaving the subtree become {"instance": id}.
    static json save(const GameObject* root, bool dumpMode = false);
    // Deep copy of a live object (children and components; references inside the copy point to the copy).
    static GameObject* clone(World& world, const GameObject* original);
    // Instantiates a template document; returns its root (null on failure, with errors logged).
    static GameObject* instantiate(World& world, const json& doc, const std::string& source);

    // Calls awake and onEnable on loaded objects, in file order.
    static void activateLoaded(World& world, const std::vector<GameObject*>& objects);
};

} // namespace engine
