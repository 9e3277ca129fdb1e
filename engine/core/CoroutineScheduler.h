#pragma once
// Runs timed routines and delayed method calls at their places in the frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
struct TimeState;

struct RoutineState {
    Coroutine::Handle handle{};
    Ref<Component> owner;
    Component* ownerRaw = nullptr; // identity for stop-all, never dereferenced after death
    bool done = false;
    bool running = false;
    WaitKind kind = WaitKind::None; // what it waits for now (copied out of the frame for cheap scans)
    int armedFrame = 0;             // frame on which it last suspended
    int framesLeft = 0;
    double wakeAt = 0.0;
    ~RoutineState();
};

class CoroutineScheduler {
public:
    explicit CoroutineScheduler(TimeState& time) : time_(time) {}
    ~CoroutineScheduler();

    CoroutineHandle start(Component* owner, Coroutine c);
    void stop(const CoroutineHandle& h);
    void stopAll(Component* owner);

    void invoke(Component* owner, std::string method, float delay, float repeatRate,
                std::function<void()> fn);
    void cancelInvoke(Component* owner, const std::string& method);
    bool isInvoking(const Component* owner, const std::string& method) const;

    // Resumption points of the frame.
    void resumeFixedUpdate();
    void resumeFrame(); // next-frame, frame-count, seconds and condition waits, and delayed calls
    void resumeEndOfFrame();

    size_t runningCount() const { return routines_.size(); }

private:
    void arm(RoutineState& r);
    // Resumes one routine; returns false when it has finished (or its owner is gone).
    bool step(RoutineState& r);
    // Steps r and, when it has finished, wakes whatever waits on it.
    void resume(RoutineState& r);
    void finish(RoutineState& r);
    bool readyThisFrame(RoutineState& r);
    void resumeWhere(WaitKind kind);
    void reap();

    struct Invocation {
        Ref<Component> owner;
        const Component* ownerRaw;
        std::string method;
        double at;
        float repeat;
        std::function<void()> fn;
        bool cancelled = false;
    };
    TimeState& time_;
    int passDepth_ = 0; // while a pass iterates, finished routines are only marked
    // Routines armed with each wait kind, so the fixed-step and end-of-frame passes cost nothing
    // while no routine waits for them.
    int armed_[static_cast<int>(WaitKind::Routine) + 1] = {};
    void setKind(RoutineState& r, WaitKind k);
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Invocation> invokes_;
};

} // namespace engine
