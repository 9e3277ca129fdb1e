/*
 * Turns a scene request into a swap of the world's objects in two stages. A request is checked
 * against the registry and stored as one pending index, which processPendingLoad later hands to
 * loadNow. There the file is found, parsed and built beside the old scene, then the old objects
 * are destroyed, and after that the new ones wake and listeners are told. The SceneManagement
 * functions forward to the current world's manager.
 */
#include "engine/core/SceneManager.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace engine {

bool SceneManager::loadRegistry(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::error("Scene table " + path + " cannot be read");
        return false;
    }
    // Exceptions are switched off for this parse, so bad JSON comes back as a discarded value and
    // shares the error path below.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        Log::error("Scene table " + path +
                   ": expected {\"scenes\": [{\"index\": N, \"name\": ..., \"file\": ...}]}");
        return false;
    }
    // Entries gather in a local list, so a bad one leaves the earlier registry untouched.
    std::vector<SceneEntry> entries;
    for (auto& e : doc["scenes"]) {
        if (!e.is_object() || !e.contains("index") || !e["index"].is_number_integer() ||
            !e.contains("file") || !e["file"].is_string() || (e.contains("name") && !e["name"].is_string())) {
            Log::error("Scene table " + path + ": bad entry " + detail::brief(e));
            return false;
        }
        entries.push_back({e["index"].get<int>(),
                           e.contains("name") ? e["name"].get<std::string>() : std::string(),
                           e["file"].get<std::string>()});
    }
    entries_ = std::move(entries);
    return true;
}

void SceneManager::setRegistry(std::vector<SceneEntry> entries) {
    entries_ = std::move(entries);
}

// The first match wins when an index is repeated. The pointer aims into entries_ and goes stale
// when the registry is replaced.
const SceneEntry* SceneManager::entry(int index) const {
    for (auto& e : entries_)
        if (e.index == index) return &e;
    return nullptr;
}

bool SceneManager::loadScene(int index) {
    if (!entry(index)) {
        Log::error("Scene with build index " + std::to_string(index) +
                   " couldn't be loaded because it is not in the build");
        return false;
    }
    // Holds one request: asking for 2 and then 5 in the same frame loads 5.
    pending_ = index;
    return true;
}

bool SceneManager::loadScene(const std::string& name) {
    for (auto& e : entries_)
        if (e.name == name) return loadScene(e.index);
    Log::error("Scene '" + name + "' couldn't be loaded because it is not in the build");
    return false;
}

bool SceneManager::processPendingLoad() {
    if (pending_ < 0) return false;
    int index = pending_;
    // Cleared before loading, so a request made by a callback during the load is kept instead of
    // being wiped.
    pending_ = -1;
    return loadNow(index);
}

bool SceneManager::loadNow(int index, std::vector<std::string>* errors) {
    lastErrors_.clear();
    auto report = [&](const std::string& line) {
        Log::error(line);
        lastErrors_.push_back(line);
        if (errors) errors->push_back(line);
    };
    const SceneEntry* e = entry(index);
    if (!e) {
        report("Scene with build index " + std::to_string(index) + " is not in the build");
        return false;
    }
    std::string rel = "scenes/" + e->file;
    std::string path = Resources::findFile(rel);
    if (path.empty()) {
        report(rel + ": scene file not found");
        return false;
    }
    std::ifstream in(path);
    nlohmann::json doc;
    std::string parseError;
    if (!SceneLoader::parse(in, doc, parseError)) {
        report(rel + ": not valid JSON: " + parseError);
        return false;
    }
    // Build the new scene first: a broken file leaves the current scene running.
    LoadResult r = SceneLoader::load(world_, doc, rel, false);
    if (!r.ok) {
        for (auto& line : r.errors)
            report(line);
        return false;
    }
    // New roots are marked as survivors just for the purge below, which would otherwise take them
    // with the old scene. Roots that already had the mark are not noted here, so they keep it.
    std::vector<GameObject*> keepAlive;
    for (GameObject* root : r.roots)
        if (!root->survivesSceneLoad()) {
            root->dontDestroyOnLoad();
            keepAlive.push_back(root);
        }
    world_.destroyAllButSurvivors();
    for (GameObject* root : keepAlive)
        root->keepAcrossLoads(false);
    // Set before activation so that awake and onEnable code asking for the active scene gets the
    // new one.
    active_ = index;
    activeName_ = e->name;
    SceneLoader::activateLoaded(world_, r.created);
    sceneLoaded.raise(index);
    return true;
}

void SceneManagement::LoadScene(int index) {
    if (World* w = World::current()) w->scenes().loadScene(index);
}

int SceneManagement::activeSceneIndex() {
    World* w = World::current();
    return w ? w->scenes().activeIndex() : -1;
}

std::string SceneManagement::activeSceneName() {
    World* w = World::current();
    return w ? w->scenes().activeName() : std::string();
}

} // namespace engine
