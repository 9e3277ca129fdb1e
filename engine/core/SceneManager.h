#pragma once
// Scenes by build index (content/scenes/scenes.json), loaded at the end of the frame that asks.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class World;

struct SceneEntry {
    int index = -1;
    std::string name;
    std::string file; // relative to content/scenes/
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}

    // Reads the build-index table; false (with a log line) when it is missing or broken.
    bool loadRegistry(const std::string& path);
    void setRegistry(std::vector<SceneEntry> entries);
    const std::vector<SceneEntry>& registry() const { return entries_; }
    const SceneEntry* entry(int index) const;

    // Asks for a load at the end of this frame. Unknown indices are refused with a log line.
    bool loadScene(int index);
    bool loadScene(const std::string& name);
    bool loadPending() const { return pending_ >= 0; }
    // Performs a pending load now (the frame loop calls this at the end of the frame).
    bool processPendingLoad();
    // Loads at once, destroying every object not marked to survive. Errors are returned and logged.
    bool loadNow(int index, std::vector<std::string>* errors = nullptr);

    int activeIndex() const { return active_; }
    const std::string& activeName() const { return activeName_; }

    // Raised after a scene has loaded and its objects are awake (index).
    Event<int> sceneLoaded;
    // Errors of the last load, kept for the headless runner's exit status.
    const std::vector<std::string>& lastErrors() const { return lastErrors_; }

private:
    World& world_;
    std::vector<SceneEntry> entries_;
    int pending_ = -1;
    int active_ = -1;
    std::string activeName_;
    std::vector<std::string> lastErrors_;
};

class SceneManagement {
public:
    // Game-code access to the current world's scenes.
    static void LoadScene(int index);
    static int activeSceneIndex();
    static std::string activeSceneName();
};

} // namespace engine
