#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/core/CoroutineScheduler.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
World* g_current = nullptr;
}

World::World()
    : coroutines_(std::make_unique<CoroutineScheduler>(time_)),
      scenes_(std::make_unique<SceneManager>(*this)) {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    destroyEverything();
    subsystems_.clear();
    coroutines_.reset();
    if (g_current == this) g_current = previous_;
}

World* World::current() {
    return g_current;
}

void World::guarded(const char* what, Component* c, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        const std::string who = c && c->gameObject() ? c->gameObject()->name() : std::string("?");
        Log::error(std::string("Exception in ") + what + " of " + who + ": " + e.what());
    } catch (...) {
        Log::error(std::string("Unknown exception in ") + what);
    }
}

template <class F> void World::forEachRunning(F&& f) {
    // Components enabled during this pass join next frame; disabled ones are skipped at once.
    const size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = running_[i];
        if (c && c->started_) f(c);
    }
    compactRunList();
}

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
} // namespace

// The frame order every game component relies on.
void World::frame(float dt) {
    const auto frameStart = Clock::now();
    double physicsMs = 0.0;
    Dispatcher::drain();
    // The clock moves first so input smoothing sees this frame's delta.
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    for (auto& s : subsystems_)
        s->pollInput();

    runStarts();

    // Fixed steps on scaled time; capped so a slow frame slows the game instead of spiralling.
    time_.accumulator += time_.deltaTime;
    int steps = 0;
    const double fixedDt = time_.fixedDeltaTime;
    while (time_.accumulator + 1e-9 >= fixedDt && time_.timeScale > 0.0f) {
        if (steps >= time_.maxFixedStepsPerFrame) {
            time_.accumulator = 0.0;
            break;
        }
        ++steps;
        time_.accumulator -= fixedDt;
        time_.fixedTime += fixedDt;
        time_.inFixedStep = true;
        forEachRunning([](Component* c) { guarded("fixedUpdate", c, [c] { c->fixedUpdate(); }); });
        const auto physicsStart = Clock::now();
        for (auto& s : subsystems_)
            s->physicsStep(time_.fixedDeltaTime);
        physicsMs += msSince(physicsStart);
        coroutines_->resumeFixedUpdate();
        time_.inFixedStep = false;
    }

    runStarts();
    forEachRunning([](Component* c) { guarded("update", c, [c] { c->update(); }); });
    coroutines_->resumeFrame();
    forEachRunning([](Component* c) { guarded("lateUpdate", c, [c] { c->lateUpdate(); }); });

    const auto renderStart = Clock::now();
    for (auto& s : subsystems_)
        s->render();
    const double renderMs = msSince(renderStart);
    coroutines_->resumeEndOfFrame();
    for (auto& s : subsystems_)
        s->endFrame();

    processDestroys();
    scenes_->processPendingLoad();
    ++time_.frameCount;
    stats_.totalMs = msSince(frameStart);
    stats_.physicsMs = physicsMs;
    stats_.renderMs = renderMs;
    stats_.componentsMs = std::max(0.0, stats_.totalMs - physicsMs - renderMs);
}

void World::runStarts() {
    // A start may enable further components; they start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        guarded("start", c, [c] { c->start(); });
    }
    pendingStart_.clear();
}

GameObject* World::createObject(const std::string& name) {
    auto go = std::shared_ptr<GameObject>(new GameObject());
    go->name_ = name;
    go->world_ = this;
    go->id_ = nextId_++;
    auto t = std::make_shared<Transform>();
    go->transform_ = t.get();
    t->gameObject_ = go.get();
    t->typeInfo_ = TypeRegistry::instance().find(std::type_index(typeid(Transform)));
    t->awoken_ = true;
    go->components_.push_back(t);
    byId_[go->id_] = go.get();
    objects_.push_back(go);
    return go.get();
}

GameObject* World::findByInstanceId(uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() || it->second->destroyed_ ? nullptr : it->second;
}

std::vector<GameObject*> World::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (!go->destroyed_ && !go->transform_->parent()) out.push_back(go.get());
    return out;
}

void World::addSubsystem(std::shared_ptr<Subsystem> s) {
    subsystems_.push_back(std::move(s));
}

void World::addToRunList(Component* c) {
    if (c->listIndex_ >= 0 || dynamic_cast<Transform*>(c)) return;
    c->listIndex_ = static_cast<int>(running_.size());
    running_.push_back(c);
}

void World::removeFromRunList(Component* c) {
    if (c->listIndex_ < 0) return;
    running_[c->listIndex_] = nullptr;
    c->listIndex_ = -1;
    runListDirty_ = true;
}

void World::compactRunList() {
    if (!runListDirty_) return;
    size_t w = 0;
    for (size_t r = 0; r < running_.size(); ++r) {
        if (Component* c = running_[r]) {
            c->listIndex_ = static_cast<int>(w);
            running_[w++] = c;
        }
    }
    running_.resize(w);
    runListDirty_ = false;
}

void World::callEnable(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    c->enabledCalled_ = true;
    addToRunList(c);
    if (!c->started_) pendingStart_.push_back(c);
    guarded("onEnable", c, [c] { c->onEnable(); });
}

void World::callDisable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    removeFromRunList(c);
    guarded("onDisable", c, [c] { c->onDisable(); });
}

void World::componentAttached(Component* c) {
    GameObject* go = c->gameObject_;
    if (lifecycleHold > 0 || !go->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        guarded("awake", c, [c] { c->awake(); });
    }
    if (c->enabled_ && !c->destroyed_ && go->activeInHierarchy()) callEnable(c);
}

void World::componentEnabledChanged(Component* c) {
    if (lifecycleHold > 0 || !c->gameObject_->activeInHierarchy()) return;
    if (c->enabled_) {
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded("awake", c, [c] { c->awake(); });
        }
        callEnable(c);
    } else {
        callDisable(c);
    }
}

void World::setHierarchyActive(GameObject* go, bool active) {
    // Copy: callbacks may add components or children.
    auto comps = go->components_;
    if (active) {
        activateObject(go);
    } else {
        for (auto& c : comps)
            callDisable(c.get());
        // Deactivating an object ends its routines, as the engine always has.
        for (auto& c : comps)
            coroutines_->stopAll(c.get());
    }
    auto children = go->transform_->children();
    for (Transform* t : children) {
        GameObject* child = t->gameObject();
        if (child->activeSelf_) setHierarchyActive(child, active);
    }
}

void World::activateObject(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    auto comps = go->components_;
    for (auto& c : comps) {
        if (c->destroyed_ || !go->activeInHierarchy()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded("awake", c.get(), [&c] { c->awake(); });
        }
        if (c->enabled_ && go->activeInHierarchy()) callEnable(c.get());
    }
}

void World::activationChanged(GameObject* go, bool wasActive) {
    if (lifecycleHold > 0) return;
    bool now = go->activeInHierarchy();
    if (now == wasActive) return;
    setHierarchyActive(go, now);
}

void World::destroy(GameObject* go, float delay) {
    if (!go || go->destroyed_) return;
    pendingDestroys_.push_back({Ref<GameObject>(go), {}, time_.time + delay});
}

void World::destroy(Component* c, float delay) {
    if (!c || c->destroyed_) return;
    pendingDestroys_.push_back({{}, Ref<Component>(c), time_.time + delay});
}

void World::processDestroys() {
    if (pendingDestroys_.empty()) return;
    std::vector<PendingDestroy> due, later;
    for (auto& p : pendingDestroys_)
        (p.at <= time_.time + 1e-9 ? due : later).push_back(p);
    pendingDestroys_ = std::move(later);
    for (auto& p : due) {
        if (GameObject* go = p.object.get()) destroyNow(go);
        if (Component* c = p.component.get()) destroyComponentNow(c);
    }
}

void World::destroyImmediate(GameObject* go) {
    if (go && !go->destroyed_) destroyNow(go);
}

void World::destroyImmediate(Component* c) {
    if (c && !c->destroyed_) destroyComponentNow(c);
}

void World::destroyComponentNow(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::error("A Transform cannot be destroyed; destroy its object instead");
        return;
    }
    GameObject* go = c->gameObject_;
    callDisable(c);
    coroutines_->stopAll(c);
    coroutines_->cancelInvoke(c, "");
    if (c->awoken_) guarded("onDestroy", c, [c] { c->onDestroy(); });
    c->destroyed_ = true;
    auto& v = go->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            v.erase(it);
            break;
        }
}

void World::destroyNow(GameObject* go) {
    if (go->destroyed_) return;
    std::shared_ptr<GameObject> keep = go->shared_from_this();
    // Children first go with their parent; disable runs top-down like deactivation.
    if (go->activeInHierarchy()) {
        for (auto& c : go->components_)
            callDisable(c.get());
    }
    auto children = go->transform_->children();
    for (Transform* t : children)
        destroyNow(t->gameObject());
    for (auto& s : subsystems_)
        s->objectDestroyed(go);
    for (auto& c : go->components_) {
        coroutines_->stopAll(c.get());
        coroutines_->cancelInvoke(c.get(), "");
        if (c->awoken_ && !c->destroyed_) {
            Component* raw = c.get();
            guarded("onDestroy", raw, [raw] { raw->onDestroy(); });
        }
    }
    for (auto& c : go->components_)
        c->destroyed_ = true;
    go->destroyed_ = true;
    go->transform_->detachFromParent();
    byId_.erase(go->id_);
    auto it = std::find_if(objects_.begin(), objects_.end(), [go](auto& p) { return p.get() == go; });
    if (it != objects_.end()) objects_.erase(it);
    go->components_.clear();
}

void World::destroyAllButSurvivors() {
    for (GameObject* root : rootObjects())
        if (!root->survive_) destroyNow(root);
    pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                          [](auto& p) { return !p.object && !p.component; }),
                           pendingDestroys_.end());
}

void World::destroyEverything() {
    for (GameObject* root : rootObjects())
        destroyNow(root);
    // Objects left without roots (should not happen) go too.
    while (!objects_.empty())
        destroyNow(objects_.back().get());
    pendingDestroys_.clear();
}

void World::notifyApplicationPause(bool paused) {
    forEachRunning(
        [paused](Component* c) { guarded("onApplicationPause", c, [&] { c->onApplicationPause(paused); }); });
}

void World::notifyApplicationFocus(bool focused) {
    forEachRunning([focused](Component* c) {
        guarded("onApplicationFocus", c, [&] { c->onApplicationFocus(focused); });
    });
}

void World::notifyApplicationQuit() {
    forEachRunning([](Component* c) { guarded("onApplicationQuit", c, [c] { c->onApplicationQuit(); }); });
}

} // namespace engine
