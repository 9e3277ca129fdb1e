/*
 * Owns the objects, runs the frame and delivers lifecycle callbacks. Components enter running_ and
 * the start queue through callEnable and leave running_ through callDisable, and the frame's
 * passes walk that list by index. Destroy requests wait for the end of the frame; destroyNow then
 * runs callbacks and moves the memory to dead lists that are cleared last, so pointers still on
 * the stack stay valid. Callbacks may change the very lists being walked, so loops use copies,
 * indices or null holes, and flags such as enabledCalled_ and destroying_ stop repeats. While
 * lifecycleHold is above zero, activation is suppressed.
 */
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
// Worlds in creation order; the latest live one is current, whatever order they are destroyed in.
std::vector<World*>& worlds() {
    static std::vector<World*> w;
    return w;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void reportException(const char* what, const Component* c, const char* message) {
    const std::string who = c && c->gameObject() ? c->gameObject()->name() : std::string("?");
    Log::error(std::string("Exception in ") + what + " of " + who + ": " + message);
}
} // namespace

World::World()
    : coroutines_(std::make_unique<CoroutineScheduler>(time_)),
      scenes_(std::make_unique<SceneManager>(*this)) {
    // Joining the list makes this world the current one until a later one is created.
    worlds().push_back(this);
}

World::~World() {
    // Goes first because destroying still uses the scheduler and subsystems. The world leaves the
    // list last, so callbacks can still find it.
    destroyEverything();
    deadComponents_.clear();
    deadObjects_.clear();
    subsystems_.clear();
    coroutines_.reset();
    auto& w = worlds();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

World* World::current() {
    return worlds().empty() ? nullptr : worlds().back();
}

// An exception from game code is logged and the caller carries on, which keeps one broken
// component from stopping a frame or leaving a destroy half done.
void World::guarded(const char* what, Component* c, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        reportException(what, c, e.what());
    } catch (...) {
        reportException(what, c, "unknown exception");
    }
}

template <class F> void World::forEachRunning(const char* what, F&& f) {
    // Components enabled during this pass join next frame; disabled ones are skipped at once.
    // One try around the whole pass keeps the per-callback cost at a virtual call; a throwing
    // component is logged and the pass goes on with the next one.
    const size_t n = running_.size();
    // Indexing up to a fixed count survives changes: additions go past n and removals leave a null
    // in place, so nothing shifts until compactRunList runs after the loop.
    size_t i = 0;
    Component* current = nullptr;
    while (i < n) {
        try {
            for (; i < n; ++i) {
                current = running_[i];
                if (current && current->started_) f(current);
            }
        } catch (const std::exception& e) {
            reportException(what, current, e.what());
            // Steps past the component that threw; without this the outer loop would call it again
            // for ever.
            ++i;
        } catch (...) {
            reportException(what, current, "unknown exception");
            ++i;
        }
    }
    compactRunList();
}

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

    // Gives new components their start before their first fixedUpdate.
    runStarts();

    // Fixed steps on scaled time; capped so a slow frame slows the game instead of spiralling.
    time_.accumulator += time_.deltaTime;
    int steps = 0;
    const double fixedDt = time_.fixedDeltaTime;
    // With a 0.02 step and 0.05 accumulated, two steps run and 0.01 carries over. The tolerance
    // lets a sum that rounding left just short count as a full step. The scale is read each time,
    // so a callback that pauses the game ends the loop.
    while (time_.accumulator + TimeState::Tolerance >= fixedDt && time_.timeScale > 0.0f) {
        if (steps >= time_.maxFixedStepsPerFrame) {
            // Drops the backlog, which would otherwise weigh on the next frame as well.
            time_.accumulator = 0.0;
            break;
        }
        ++steps;
        time_.accumulator -= fixedDt;
        time_.fixedTime += fixedDt;
        // While this is set, Time::deltaTime and Time::time answer with the fixed-step values.
        time_.inFixedStep = true;
        forEachRunning("fixedUpdate", [](Component* c) { c->fixedUpdate(); });
        const auto physicsStart = Clock::now();
        for (auto& s : subsystems_)
            s->physicsStep(time_.fixedDeltaTime);
        physicsMs += msSince(physicsStart);
        coroutines_->resumeFixedUpdate();
        time_.inFixedStep = false;
    }

    // Catches components enabled during the fixed steps, so their start comes before their first
    // update.
    runStarts();
    forEachRunning("update", [](Component* c) { c->update(); });
    coroutines_->resumeFrame();
    forEachRunning("lateUpdate", [](Component* c) { c->lateUpdate(); });

    const auto renderStart = Clock::now();
    for (auto& s : subsystems_)
        s->render();
    const double renderMs = msSince(renderStart);
    coroutines_->resumeEndOfFrame();
    for (auto& s : subsystems_)
        s->endFrame();

    // Runs before the scene switch, so these objects get their last callbacks while the old scene
    // is still the active one.
    processDestroys();
    scenes_->processPendingLoad();
    // Nothing of this frame's callbacks is on the stack any more: free what was destroyed.
    deadComponents_.clear();
    deadObjects_.clear();
    ++time_.frameCount;
    stats_.totalMs = msSince(frameStart);
    stats_.physicsMs = physicsMs;
    stats_.renderMs = renderMs;
    // Whatever is neither physics nor rendering, so input, routines and scene loads count here
    // too: 16 ms in total less 4 and 5 leaves 7.
    stats_.componentsMs = std::max(0.0, stats_.totalMs - physicsMs - renderMs);
}

void World::runStarts() {
    // A start may enable further components; they start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        // The queue holds weak pointers, and this lock keeps the component alive through its own
        // start. Access is by index because an append during start may move the storage.
        std::shared_ptr<Component> keep = pendingStart_[i].lock();
        Component* c = keep.get();
        // A component that is inactive now drops out of the queue; callEnable queues it again
        // later, since started_ is still false.
        if (!c || c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
        // Set first, so a start that throws is not tried again.
        c->started_ = true;
        guarded("start", c, [c] { c->start(); });
    }
    pendingStart_.clear();
}

GameObject* World::createObject(const std::string& name) {
    auto go = std::shared_ptr<GameObject>(new GameObject());
    go->name_ = name;
    go->world_ = this;
    // Ids count upwards, so one kept after its object is gone does not come to mean another
    // object.
    go->id_ = nextId_++;
    auto t = std::make_shared<Transform>();
    go->transform_ = t.get();
    t->gameObject_ = go.get();
    t->typeInfo_ = TypeRegistry::instance().find(std::type_index(typeid(Transform)));
    // Marked awake at birth, so activation skips its awake call.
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

// Returns a snapshot, so callers can destroy objects while they walk it.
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
    // Transforms have no per-frame callbacks, so leaving them out saves a call per object in each
    // pass.
    if (c->listIndex_ >= 0 || dynamic_cast<Transform*>(c)) return;
    c->listIndex_ = static_cast<int>(running_.size());
    running_.push_back(c);
}

void World::removeFromRunList(Component* c) {
    if (c->listIndex_ < 0) return;
    // Leaves a hole instead of erasing, as a pass may be walking the list.
    running_[c->listIndex_] = nullptr;
    c->listIndex_ = -1;
    runListDirty_ = true;
}

void World::compactRunList() {
    if (!runListDirty_) return;
    // Slides live entries down in order: [A, null, B] becomes [A, B], and B's index goes from 2 to
    // 1.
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
    if (c->enabledCalled_ || c->destroyed_ || c->destroying_ || c->gameObject_->destroying_) return;
    // Flag, list and queue are all set before onEnable runs, so if onEnable disables the component
    // again, callDisable finds everything to undo.
    c->enabledCalled_ = true;
    addToRunList(c);
    if (!c->started_) pendingStart_.push_back(c->weak_from_this());
    guarded("onEnable", c, [c] { c->onEnable(); });
}

void World::callDisable(Component* c) {
    if (!c->enabledCalled_) return;
    // Cleared before the callback, so a nested disable returns at once.
    c->enabledCalled_ = false;
    removeFromRunList(c);
    guarded("onDisable", c, [c] { c->onDisable(); });
}

void World::componentAttached(Component* c) {
    GameObject* go = c->gameObject_;
    // Under a hold or on an inactive object nothing is called; awake then waits for activation.
    if (lifecycleHold > 0 || !go->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        guarded("awake", c, [c] { c->awake(); });
    }
    // Asked again because awake may have destroyed the component or switched its object off. Awake
    // itself runs even for a disabled component.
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
        // A child switched off by its own flag was already inactive and stays so.
        if (child->activeSelf_) setHierarchyActive(child, active);
    }
}

void World::activateObject(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    auto comps = go->components_;
    for (auto& c : comps) {
        // Tested for each component because an earlier one's awake or onEnable can switch the
        // object off.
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
    // What counts is the effective state: switching on a child under an inactive parent ends here.
    if (now == wasActive) return;
    setHierarchyActive(go, now);
}

void World::destroy(GameObject* go, float delay) {
    if (!go || go->destroyed_ || go->destroying_) return;
    // Due on scaled time: asked for at 10 with a delay of 2 it falls due at 12, and a paused game
    // puts it off. With no delay it is due at the end of the frame.
    pendingDestroys_.push_back({Ref<GameObject>(go), {}, time_.time + delay});
}

void World::destroy(Component* c, float delay) {
    if (!c || c->destroyed_ || c->destroying_) return;
    pendingDestroys_.push_back({{}, Ref<Component>(c), time_.time + delay});
}

void World::processDestroys() {
    // Destroys asked for by onDestroy callbacks still happen this frame (a few rounds at most).
    for (int round = 0; round < 8 && !pendingDestroys_.empty(); ++round) {
        std::vector<PendingDestroy> due, later;
        // Split before any callback runs, so requests made meanwhile land in pendingDestroys_ for
        // the next round.
        for (auto& p : pendingDestroys_)
            (p.at <= time_.time + TimeState::Tolerance ? due : later).push_back(std::move(p));
        pendingDestroys_ = std::move(later);
        if (due.empty()) return;
        // While this count is above zero, destroyNow leaves objects_ alone, and one sweep
        // afterwards replaces a search and erase per object.
        ++bulkDestroy_;
        for (auto& p : due) {
            if (GameObject* go = p.object.get()) destroyNow(go);
            if (Component* c = p.component.get()) destroyComponentNow(c);
        }
        --bulkDestroy_;
        if (bulkDestroy_ == 0) compactObjects();
    }
}

void World::destroyImmediate(GameObject* go) {
    if (go && !go->destroyed_) destroyNow(go);
}

void World::destroyImmediate(Component* c) {
    if (c && !c->destroyed_) destroyComponentNow(c);
}

// Keeps the component in memory for now, since its own callback may be the one that asked for the
// destroy.
void World::bury(std::shared_ptr<Component> c) {
    deadComponents_.push_back(std::move(c));
}

void World::destroyComponentNow(Component* c) {
    if (c->destroyed_ || c->destroying_) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::error("A Transform cannot be destroyed; destroy its object instead");
        return;
    }
    // Set first, so a second request from onDisable or onDestroy returns at once.
    c->destroying_ = true;
    GameObject* go = c->gameObject_;
    callDisable(c);
    coroutines_->stopAll(c);
    coroutines_->cancelInvoke(c, "");
    // A component that never woke gets no onDestroy.
    if (c->awoken_) guarded("onDestroy", c, [c] { c->onDestroy(); });
    c->destroyed_ = true;
    auto& v = go->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            bury(std::move(*it));
            v.erase(it);
            break;
        }
}

// For a parent P with a child C the order is P.onDisable, C.onDisable, C.onDestroy, P.onDestroy,
// so a child can still reach its parent's components in its last callback.
void World::destroyNow(GameObject* go) {
    if (go->destroyed_ || go->destroying_) return;
    go->destroying_ = true;
    // Copies throughout: callbacks may add or remove components and children while we walk them.
    auto comps = go->components_;
    // Disable runs top-down like deactivation; children go with their parent.
    for (auto& c : comps)
        callDisable(c.get());
    auto children = go->transform_->children();
    for (Transform* t : children)
        destroyNow(t->gameObject());
    // Subsystems are told while the object's components are still attached.
    for (auto& s : subsystems_)
        s->objectDestroyed(go);
    // Copied anew because the callbacks so far may have changed the list.
    comps = go->components_;
    for (auto& c : comps) {
        coroutines_->stopAll(c.get());
        coroutines_->cancelInvoke(c.get(), "");
        if (c->awoken_ && !c->destroyed_ && !c->destroying_) {
            c->destroying_ = true;
            Component* raw = c.get();
            guarded("onDestroy", raw, [raw] { raw->onDestroy(); });
        }
    }
    // Whatever the callbacks attached meanwhile goes too, without further callbacks.
    children = go->transform_->children();
    for (Transform* t : children)
        destroyNow(t->gameObject());
    for (auto& c : go->components_) {
        callDisable(c.get());
        coroutines_->stopAll(c.get());
        coroutines_->cancelInvoke(c.get(), "");
        c->destroyed_ = true;
    }
    go->destroyed_ = true;
    // Unlinked so that the parent's child list does not keep a pointer to an object about to be
    // freed.
    go->transform_->detachFromParent();
    byId_.erase(go->id_);
    if (bulkDestroy_ == 0) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [go](auto& p) { return p.get() == go; });
        if (it != objects_.end()) {
            // Moved and not dropped, because go is still used below.
            deadObjects_.push_back(std::move(*it));
            objects_.erase(it);
        }
    }
    for (auto& c : go->components_)
        bury(std::move(c));
    go->components_.clear();
}

void World::compactObjects() {
    // Stable, so live objects keep their creation order, which rootObjects passes on.
    auto dead =
        std::stable_partition(objects_.begin(), objects_.end(), [](auto& p) { return !p->destroyed_; });
    for (auto it = dead; it != objects_.end(); ++it)
        deadObjects_.push_back(std::move(*it));
    objects_.erase(dead, objects_.end());
}

void World::destroyAllButSurvivors() {
    ++bulkDestroy_;
    // Only roots are asked, so a marked child goes with an unmarked root. A root already destroyed
    // by another's callback is still in memory, and its flag makes destroyNow return.
    for (GameObject* root : rootObjects())
        if (!root->survive_) destroyNow(root);
    --bulkDestroy_;
    if (bulkDestroy_ == 0) compactObjects();
    // Requests whose targets are gone are dropped; delayed ones for survivors stay due.
    pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                          [](auto& p) { return !p.object && !p.component; }),
                           pendingDestroys_.end());
}

void World::destroyEverything() {
    ++bulkDestroy_;
    for (GameObject* root : rootObjects())
        destroyNow(root);
    --bulkDestroy_;
    if (bulkDestroy_ == 0) compactObjects();
    // Objects made by the destroy callbacks go too, but wake no further callbacks, so this ends.
    ++lifecycleHold;
    for (;;) {
        // Searches afresh from the newest each time, since a destroy changes objects_ and would
        // invalidate the iterator.
        auto live = std::find_if(objects_.rbegin(), objects_.rend(), [](auto& p) { return !p->destroyed_; });
        if (live == objects_.rend()) break;
        destroyNow(live->get());
    }
    --lifecycleHold;
    if (bulkDestroy_ == 0) compactObjects();
    pendingDestroys_.clear();
}

// This and the next two notices go through the run list, so disabled components and those not yet
// started do not hear them.
void World::notifyApplicationPause(bool paused) {
    forEachRunning("onApplicationPause", [paused](Component* c) { c->onApplicationPause(paused); });
}

void World::notifyApplicationFocus(bool focused) {
    forEachRunning("onApplicationFocus", [focused](Component* c) { c->onApplicationFocus(focused); });
}

void World::notifyApplicationQuit() {
    forEachRunning("onApplicationQuit", [](Component* c) { c->onApplicationQuit(); });
}

} // namespace engine
