#pragma once
// Paths of the automation CLI:
//   Root/Child/Grandchild            an object of the loaded scenes (surviving objects included)
//   Object/Path:Component.field      a reflected field of a component (settings and state alike)
//   Object/Path:Component.method     a reflected argument-free method
//   static:Class.field               a registered static field
//   @Type in place of an object path: the first active object with an enabled component of that type
//   #Tag  in place of an object path: the first active object with that tag

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Component;
class GameObject;
class World;
struct FieldInfo;
struct MethodInfo;
struct StaticFieldInfo;

struct AutomationTarget {
    GameObject* object = nullptr;
    Component* component = nullptr;
    const FieldInfo* field = nullptr;
    const MethodInfo* method = nullptr;
    const StaticFieldInfo* staticField = nullptr;
    std::string error; // set when the path names nothing
    bool ok() const { return error.empty(); }
};

class AutomationPath {
public:
    static AutomationTarget resolve(World& world, const std::string& path);
    // Finds an object by path, inactive ones included ("Canvas/Panel").
    static GameObject* findObject(World& world, const std::string& path);

    // The value a dump prints; false (with error) when the path names no readable value.
    static bool read(World& world, const std::string& path, nlohmann::json& out, std::string& error);
    static bool write(World& world, const std::string& path, const nlohmann::json& value, std::string& error);
    static bool call(World& world, const std::string& path, std::string& error);
    // One output line of JSON; stored strings may not be valid UTF-8, so bad bytes are replaced.
    static std::string line(const nlohmann::json& j);
    // A click on an object: every pointer-click handler on it answers.
    static bool click(World& world, const std::string& path, std::string& error);
};

} // namespace engine
