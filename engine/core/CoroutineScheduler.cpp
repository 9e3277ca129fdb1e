#include "engine/core/CoroutineScheduler.h"

#include <algorithm>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void Coroutine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("Exception in coroutine: ") + e.what());
    } catch (...) {
        Log::error("Unknown exception in coroutine");
    }
}

bool CoroutineHandle::running() const {
    return state_ && !state_->done;
}

RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

CoroutineScheduler::~CoroutineScheduler() {
    // Frames go while the scheduler still exists: their locals' destructors may stop routines.
    ++passDepth_;
    for (auto& r : routines_) {
        r->done = true;
        setKind(*r, WaitKind::None);
        if (r->handle) std::exchange(r->handle, nullptr).destroy();
    }
    --passDepth_;
    routines_.clear();
}

CoroutineHandle CoroutineScheduler::start(Component* owner, Coroutine c) {
    auto h = c.release();
    if (!h) return {};
    auto r = std::make_shared<RoutineState>();
    r->handle = h;
    r->owner = Ref<Component>(owner);
    r->ownerRaw = owner;
    routines_.push_back(r);
    // Runs at once up to its first wait, like the engine we mirror.
    if (!step(*r)) {
        r->done = true;
        reap();
    }
    return CoroutineHandle(r);
}

void CoroutineScheduler::setKind(RoutineState& r, WaitKind k) {
    --armed_[static_cast<int>(r.kind)];
    r.kind = k;
    ++armed_[static_cast<int>(r.kind)];
}

void CoroutineScheduler::arm(RoutineState& r) {
    auto& w = r.handle.promise().wait;
    // A bare suspension (no engine wait) counts as "next frame".
    setKind(r, w.kind == WaitKind::None ? WaitKind::Frames : w.kind);
    r.framesLeft = r.kind == WaitKind::Frames ? std::max(1, w.frames) : 0;
    if (r.kind == WaitKind::ScaledSeconds) r.wakeAt = time_.time + w.seconds;
    if (r.kind == WaitKind::RealSeconds) r.wakeAt = time_.unscaledTime + w.seconds;
}

bool CoroutineScheduler::step(RoutineState& r) {
    if (r.done || !r.handle || r.running) return false;
    // Not expired means still allocated, so the raw pointer may be asked (cheaper than a lock).
    if (r.owner.weak().expired() || r.ownerRaw->isDestroyed()) return false;
    r.handle.promise().wait = WaitSpec{};
    setKind(r, WaitKind::None);
    r.running = true;
    ++passDepth_;
    r.handle.resume();
    --passDepth_;
    r.running = false;
    if (r.done) return false; // stopped from inside itself
    if (r.handle.done()) return false;
    // Waits never complete in the pass that armed them, so "next frame" really is the next one.
    r.armedFrame = time_.frameCount;
    arm(r);
    return true;
}

void CoroutineScheduler::resume(RoutineState& r) {
    if (!step(r)) finish(r);
}

void CoroutineScheduler::finish(RoutineState& r) {
    const bool completed = !r.done;
    r.done = true;
    if (!completed) return;
    // A routine waiting on this one goes on at once, in the same pass.
    ++passDepth_;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* w = routines_[i].get();
        if (w->done || w->running || w->kind != WaitKind::Routine) continue;
        if (w->handle.promise().wait.routine.get() != &r) continue;
        resume(*w);
    }
    --passDepth_;
}

bool CoroutineScheduler::readyThisFrame(RoutineState& r) {
    const bool armedEarlier = r.armedFrame < time_.frameCount;
    switch (r.kind) {
    case WaitKind::Frames:
        return armedEarlier && --r.framesLeft <= 0;
    case WaitKind::ScaledSeconds:
        return armedEarlier && time_.time + TimeState::Tolerance >= r.wakeAt;
    case WaitKind::RealSeconds:
        return armedEarlier && time_.unscaledTime + TimeState::Tolerance >= r.wakeAt;
    case WaitKind::Until: {
        if (!armedEarlier) return false;
        auto& pred = r.handle.promise().wait.until;
        if (!pred) return true;
        try {
            return pred();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in a coroutine's wait condition: ") + e.what());
        } catch (...) {
            Log::error("Unknown exception in a coroutine's wait condition");
        }
        r.done = true; // a condition that throws ends its routine, like a throwing body
        return false;
    }
    case WaitKind::Routine: {
        auto& other = r.handle.promise().wait.routine;
        return !other || other->done;
    }
    default:
        return false;
    }
}

void CoroutineScheduler::resumeWhere(WaitKind kind) {
    // Routines started during this pass are not resumed by it (they already ran to their first wait).
    // The depth count also keeps anything called from here (conditions, bodies) from reaping the
    // list under our feet.
    if (kind != WaitKind::Frames && armed_[static_cast<int>(kind)] == 0) return;
    ++passDepth_;
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* r = routines_[i].get();
        if (r->done || r->running) continue;
        const bool due = kind == WaitKind::Frames ? readyThisFrame(*r) : r->kind == kind;
        if (due && !r->done) resume(*r);
    }
    --passDepth_;
    reap();
}

void CoroutineScheduler::reap() {
    if (passDepth_ > 0) return;
    auto alive =
        std::stable_partition(routines_.begin(), routines_.end(),
                              [](const std::shared_ptr<RoutineState>& r) { return !r->done || r->running; });
    if (alive == routines_.end()) return;
    std::vector<std::shared_ptr<RoutineState>> dead(std::make_move_iterator(alive),
                                                    std::make_move_iterator(routines_.end()));
    for (auto& r : dead)
        setKind(*r, WaitKind::None);
    routines_.erase(alive, routines_.end());
    // Destroying a frame runs its locals' destructors, which may stop routines: no reaping meanwhile.
    ++passDepth_;
    for (auto& r : dead)
        if (r->handle) std::exchange(r->handle, nullptr).destroy();
    --passDepth_;
}

void CoroutineScheduler::resumeFixedUpdate() {
    resumeWhere(WaitKind::FixedUpdate);
}
void CoroutineScheduler::resumeEndOfFrame() {
    resumeWhere(WaitKind::EndOfFrame);
}

void CoroutineScheduler::resumeFrame() {
    // Delayed method calls first; they use scaled time.
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled || !invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (time_.time + TimeState::Tolerance < invokes_[i].at) continue;
        auto fn = invokes_[i].fn;
        if (invokes_[i].repeat > 0.0f)
            invokes_[i].at += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        World::guarded("Invoke", invokes_[i].owner.get(), fn);
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const Invocation& v) { return v.cancelled; }),
        invokes_.end());
    resumeWhere(WaitKind::Frames);
}

void CoroutineScheduler::stop(const CoroutineHandle& h) {
    if (!h.state()) return;
    h.state()->done = true;
    reap();
}

void CoroutineScheduler::stopAll(Component* owner) {
    bool any = false;
    for (auto& r : routines_)
        if (r->ownerRaw == owner && !r->done) {
            r->done = true;
            any = true;
        }
    if (any) reap();
}

void CoroutineScheduler::invoke(Component* owner, std::string method, float delay, float repeatRate,
                                std::function<void()> fn) {
    invokes_.push_back(
        {Ref<Component>(owner), owner, std::move(method), time_.time + delay, repeatRate, std::move(fn)});
}

void CoroutineScheduler::cancelInvoke(Component* owner, const std::string& method) {
    for (auto& v : invokes_)
        if (v.ownerRaw == owner && (method.empty() || v.method == method)) v.cancelled = true;
}

bool CoroutineScheduler::isInvoking(const Component* owner, const std::string& method) const {
    for (auto& v : invokes_)
        if (!v.cancelled && v.ownerRaw == owner && (method.empty() || v.method == method)) return true;
    return false;
}

} // namespace engine
