/*
 * Finds assets and JSON templates by name and keeps what it has loaded in one shared state. An
 * asset request tries the cache, then the loaders registered for its type in order of
 * registration, then whatever else is cached under the name. A template request finds its file
 * through the search paths, parses it once and keeps the document, from which instantiate builds
 * objects in the current world.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

struct ResourceState {
    std::vector<std::string> paths;
    std::map<std::type_index, std::vector<Resources::Loader>> loaders;
    std::map<std::string, std::vector<std::shared_ptr<Asset>>> cache; // name -> assets of any type
    std::map<std::string, nlohmann::json> templates;
    // Names whose parse failure has been logged; it limits the log and does not stop a retry.
    std::set<std::string> badTemplates;
};

ResourceState& state() {
    static ResourceState s;
    return s;
}

} // namespace

void Resources::setSearchPaths(std::vector<std::string> dirs) {
    state().paths = std::move(dirs);
    // The same name may now resolve to a file in another folder, so parsed templates are dropped.
    // Cached assets stay. Pointers returned earlier by templateJson are no longer valid.
    state().templates.clear();
    state().badTemplates.clear();
}

const std::vector<std::string>& Resources::searchPaths() {
    return state().paths;
}

std::string Resources::findFile(const std::string& relative) {
    for (auto& dir : state().paths) {
        fs::path p = fs::path(dir) / relative;
        std::error_code ec;
        // With the error code overload, a folder that cannot be read counts as no match instead of
        // throwing.
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

void Resources::add(const std::shared_ptr<Asset>& asset) {
    if (!asset) return;
    auto& list = state().cache[asset->name];
    const Asset& added = *asset;
    // A name can hold one added asset per exact type, so a texture and a material may share it.
    // Adding the same type again replaces the entry in place.
    for (auto& a : list)
        if (const Asset& cached = *a; typeid(cached) == typeid(added)) {
            a = asset;
            return;
        }
    list.push_back(asset);
}

void Resources::clearCache() {
    state().cache.clear();
    state().templates.clear();
    state().badTemplates.clear();
}

void Resources::registerLoader(std::type_index type, Loader loader) {
    state().loaders[type].push_back(std::move(loader));
}

std::shared_ptr<Asset> Resources::loadAs(std::type_index type, const std::string& name) {
    auto& s = state();
    auto it = s.cache.find(name);
    if (it != s.cache.end()) {
        for (auto& a : it->second)
            if (const Asset& cached = *a; std::type_index(typeid(cached)) == type) return a;
    }
    auto lit = s.loaders.find(type);
    if (lit == s.loaders.end()) {
        // No loader for the exact type: an asset cached under the name may still derive from it.
        if (it != s.cache.end() && !it->second.empty()) return it->second.front();
        return nullptr;
    }
    // The first loader to return an asset wins. A miss is not remembered, so the next request asks
    // the loaders again.
    for (auto& loader : lit->second) {
        if (auto a = loader(name)) {
            a->name = name;
            s.cache[name].push_back(a);
            return a;
        }
    }
    // This may be an asset of an unrelated type; the cast in load<T> turns that into null.
    if (it != s.cache.end() && !it->second.empty()) return it->second.front();
    return nullptr;
}

const nlohmann::json* Resources::templateJson(const std::string& name, std::string* error) {
    auto& s = state();
    auto it = s.templates.find(name);
    if (it != s.templates.end()) return &it->second;
    std::string path = findFile("templates/" + name + ".json");
    if (path.empty()) {
        if (error) *error = "no template named \"" + name + "\"";
        return nullptr;
    }
    std::ifstream in(path);
    nlohmann::json doc;
    std::string why;
    if (!SceneLoader::parse(in, doc, why) || !doc.is_object()) {
        const std::string line =
            "templates/" + name + ".json: not valid JSON" + (why.empty() ? "" : ": " + why);
        if (error) *error = line;
        // Each call reports the error to its caller, but only the first failure per name is logged
        // until the caches are cleared.
        if (s.badTemplates.insert(name).second) Log::error(line);
        return nullptr;
    }
    // Map nodes stay put when others are inserted, so this pointer remains valid while nested
    // templates are loaded.
    return &(s.templates[name] = std::move(doc));
}

bool Resources::hasTemplate(const std::string& name) {
    auto& s = state();
    if (s.templates.count(name)) return true;
    // Only the file's presence is tested, so a template with broken JSON still counts.
    return !findFile("templates/" + name + ".json").empty();
}

std::vector<std::string> Resources::templateNames() {
    // The set merges a template found in several folders into one name and sorts the result.
    std::set<std::string> names;
    for (auto& dir : state().paths) {
        std::error_code ec;
        fs::path d = fs::path(dir) / "templates";
        if (!fs::is_directory(d, ec)) continue;
        for (auto& e : fs::directory_iterator(d, ec))
            if (e.path().extension() == ".json") names.insert(e.path().stem().string());
    }
    return {names.begin(), names.end()};
}

GameObject* Resources::instantiate(const std::string& templateName) {
    std::string err;
    const nlohmann::json* doc = templateJson(templateName, &err);
    World* w = World::current();
    if (!doc || !w) {
        Log::error("Cannot instantiate template \"" + templateName + "\": " + (w ? err : "no world"));
        return nullptr;
    }
    return SceneLoader::instantiate(*w, *doc, "templates/" + templateName + ".json");
}

} // namespace engine
