#include "engine/core/CoroutineScheduler.h"

#include <algorithm>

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

CoroutineScheduler::~CoroutineScheduler() = default;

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

void CoroutineScheduler::arm(RoutineState& r) {
    auto& w = r.handle.promise().wait;
    r.framesLeft = w.kind == WaitKind::Frames ? w.frames : 0;
    if (w.kind == WaitKind::ScaledSeconds) r.wakeAt = time_.time + w.seconds;
    if (w.kind == WaitKind::RealSeconds) r.wakeAt = time_.unscaledTime + w.seconds;
}

bool CoroutineScheduler::step(RoutineState& r) {
    if (r.done || !r.handle) return false;
    if (!r.owner) return false;
    r.handle.promise().wait = WaitSpec{};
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

bool CoroutineScheduler::ready(RoutineState& r, bool frameTick) {
    auto& w = r.handle.promise().wait;
    switch (w.kind) {
    case WaitKind::None:
        return frameTick;
    case WaitKind::Frames:
        if (!frameTick || r.armedFrame >= time_.frameCount) return false;
        return --r.framesLeft <= 0;
    case WaitKind::ScaledSeconds:
        return frameTick && r.armedFrame < time_.frameCount && time_.time + 1e-9 >= r.wakeAt;
    case WaitKind::RealSeconds:
        return frameTick && r.armedFrame < time_.frameCount && time_.unscaledTime + 1e-9 >= r.wakeAt;
    case WaitKind::Until:
        if (!frameTick || r.armedFrame >= time_.frameCount) return false;
        return w.until && w.until();
    case WaitKind::Routine:
        return frameTick && (!w.routine || w.routine->done);
    default:
        return false;
    }
}

void CoroutineScheduler::resumeWhere(WaitKind kind) {
    // Routines started during this pass are not resumed by it (they already ran to their first wait).
    const size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        auto r = routines_[i]; // keep alive: the routine may stop itself or others
        if (r->done) continue;
        if (!r->owner) {
            r->done = true;
            continue;
        }
        auto& w = r->handle.promise().wait;
        bool go = false;
        if (kind == WaitKind::Frames) {
            go = w.kind != WaitKind::FixedUpdate && w.kind != WaitKind::EndOfFrame && ready(*r, true);
        } else {
            go = w.kind == kind;
        }
        if (!go) continue;
        ++passDepth_;
        bool alive = step(*r);
        --passDepth_;
        if (!alive) r->done = true;
    }
    reap();
}

void CoroutineScheduler::reap() {
    if (passDepth_ > 0) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::shared_ptr<RoutineState>& r) {
                                       if (!r->done) return false;
                                       if (r->handle && !r->running) {
                                           r->handle.destroy();
                                           r->handle = nullptr;
                                       }
                                       return !r->running;
                                   }),
                    routines_.end());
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
        if (time_.time + 1e-9 < invokes_[i].at) continue;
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
