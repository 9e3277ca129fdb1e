#pragma once
// Assets by name: textures, meshes, materials, clips and templates. Modules register a loader per
// asset type; loaded assets are cached by name.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class GameObject;

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

class Resources {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& name)>;

    template <class T> static std::shared_ptr<T> load(const std::string& name) {
        return std::dynamic_pointer_cast<T>(loadAs(std::type_index(typeid(T)), name));
    }
    template <class T> static void registerLoader(Loader loader) {
        registerLoader(std::type_index(typeid(T)), std::move(loader));
    }
    // Adds an asset made in code (generated textures and sounds).
    static void add(const std::shared_ptr<Asset>& asset);
    template <class T> static bool has(const std::string& name) { return load<T>(name) != nullptr; }
    static void clearCache();

    // Folders searched for content files, first match wins (generated content, then source content).
    static void setSearchPaths(std::vector<std::string> dirs);
    static const std::vector<std::string>& searchPaths();
    // Full path of a content file such as "templates/car3.json"; empty when no folder has it.
    static std::string findFile(const std::string& relative);

    // Templates: parsed JSON of content/templates/<name>.json (null json when missing or broken).
    static const nlohmann::json* templateJson(const std::string& name, std::string* error = nullptr);
    static bool hasTemplate(const std::string& name);
    static std::vector<std::string> templateNames();
    // Instantiates a template into the current world; null (with a log line) when it fails.
    static GameObject* instantiate(const std::string& templateName);

    static std::shared_ptr<Asset> loadAs(std::type_index type, const std::string& name);
    static void registerLoader(std::type_index type, Loader loader);
};

} // namespace engine
