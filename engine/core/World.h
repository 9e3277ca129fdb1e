#pragma once
// The running engine: every scene object, the frame loop, time, routines and the services
// (physics, rendering, input, audio) that modules plug in as subsystems.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"

namespace engine {

class CoroutineScheduler;
class SceneManager;

// A service that takes part in the frame. Each hook runs at its place in World::frame().
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void pollInput() {}
    // After the components' fixedUpdate: step the simulation, then raise contact callbacks.
    virtual void physicsStep(float dt) {}
    // Drawing: cameras by depth, UI, immediate-mode panels.
    virtual void render() {}
    virtual void endFrame() {}
    // Runs for every object about to be destroyed (before its components' onDestroy).
    virtual void objectDestroyed(GameObject* go) {}
};

struct TimeState {
    // Clock comparisons allow a microsecond: frame deltas are floats, so five 0.02 s frames add up
    // to a hair under 0.1 s, and a 0.1 s wait must still end on the fifth frame.
    static constexpr double Tolerance = 1e-6;
    float timeScale = 1.0f;
    float deltaTime = 0.0f;         // scaled frame delta
    float unscaledDeltaTime = 0.0f; // real frame delta
    double time = 0.0;              // scaled time since start
    double unscaledTime = 0.0;      // real time since start
    double fixedTime = 0.0;
    float fixedDeltaTime = 0.02f;
    int maxFixedStepsPerFrame = 5; // a slow frame slows game time instead of spiralling
    int frameCount = 0;
    bool inFixedStep = false;
    double accumulator = 0.0;
};

// Wall-clock cost of the last frame's phases, for --profile.
struct FrameStats {
    double physicsMs = 0.0;    // physics steps (world step and contact callbacks)
    double componentsMs = 0.0; // component callbacks and routines
    double renderMs = 0.0;     // drawing
    double totalMs = 0.0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to (set while a world exists; the latest one wins).
    static World* current();

    // Runs one frame of `dt` real seconds. The whole frame order lives here.
    void frame(float dt);

    TimeState& time() { return time_; }
    const FrameStats& lastFrameStats() const { return stats_; }
    CoroutineScheduler& coroutines() { return *coroutines_; }
    SceneManager& scenes() { return *scenes_; }

    GameObject* createObject(const std::string& name);
    void destroy(GameObject* go, float delay = 0.0f);
    void destroy(Component* c, float delay = 0.0f);
    void destroyImmediate(GameObject* go);
    void destroyImmediate(Component* c);
    // Every object not marked to survive; used by scene loads.
    void destroyAllButSurvivors();
    void destroyEverything();

    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> rootObjects() const;
    GameObject* findByInstanceId(uint64_t id) const;

    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        for (auto& go : objects_) {
            if (go->destroyed_ || (!includeInactive && !go->activeInHierarchy())) continue;
            for (auto& c : go->components_)
                if (auto* t = dynamic_cast<T*>(c.get());
                    t && !c->destroyed_ && (includeInactive || c->enabled_))
                    return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& go : objects_) {
            if (go->destroyed_ || (!includeInactive && !go->activeInHierarchy())) continue;
            for (auto& c : go->components_)
                if (auto* t = dynamic_cast<T*>(c.get());
                    t && !c->destroyed_ && (includeInactive || c->enabled_))
                    out.push_back(t);
        }
        return out;
    }

    void addSubsystem(std::shared_ptr<Subsystem> s);
    template <class T> T* subsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Lifecycle plumbing used by GameObject and Component.
    void componentAttached(Component* c);
    void activationChanged(GameObject* go, bool wasActive);
    void componentEnabledChanged(Component* c);

    // Runs fn, logging instead of propagating anything it throws: game failures never stop the game.
    static void guarded(const char* what, Component* c, const std::function<void()>& fn);

    // Called when the application gains/loses focus or is paused (window minimised, quit).
    void notifyApplicationPause(bool paused);
    void notifyApplicationFocus(bool focused);
    void notifyApplicationQuit();

    // Awake and onEnable of the objects of a freshly built file, in file order.
    void activateObject(GameObject* go);
    // While above zero (a file is being built), attaching and activating run no callbacks.
    int lifecycleHold = 0;
    bool quitRequested = false;

private:
    friend class GameObject;
    void runStarts();
    void addToRunList(Component* c);
    void removeFromRunList(Component* c);
    void compactRunList();
    void callEnable(Component* c);
    void callDisable(Component* c);
    void setHierarchyActive(GameObject* go, bool active);
    void processDestroys();
    void destroyNow(GameObject* go);
    void destroyComponentNow(Component* c);
    void bury(std::shared_ptr<Component> c);
    // Bulk destroys (scene loads, end-of-frame destroys) drop the dead from objects_ in one pass at
    // the end instead of one erase each, which made large scenes quadratic to unload.
    void compactObjects();
    int bulkDestroy_ = 0;
    template <class F> void forEachRunning(const char* what, F&& f);

    TimeState time_;
    FrameStats stats_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::unordered_map<uint64_t, GameObject*> byId_;
    uint64_t nextId_ = 1;
    std::vector<Component*> running_; // enabled components on active objects, in enable order
    std::vector<std::weak_ptr<Component>> pendingStart_; // weak: one may be destroyed before its start
    // Destroyed objects and components stay allocated until the frame ends, so a callback that
    // destroys its own object (or a caller holding a raw pointer) never touches freed memory.
    std::vector<std::shared_ptr<GameObject>> deadObjects_;
    std::vector<std::shared_ptr<Component>> deadComponents_;
    bool runListDirty_ = false;
    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double at; // scaled time
    };
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<std::shared_ptr<Subsystem>> subsystems_;
    std::unique_ptr<CoroutineScheduler> coroutines_;
    std::unique_ptr<SceneManager> scenes_;
};

} // namespace engine
