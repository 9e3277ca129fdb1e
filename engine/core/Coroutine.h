#pragma once
// Timed routines as C++20 coroutines. A routine belongs to a component and ends when its owner is
// destroyed, its object is deactivated, or it is stopped. Usage:
//   Coroutine Blink() { co_await WaitForSeconds(0.5f); co_await nextFrame(); ... }
//   startCoroutine(Blink());

#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

enum class WaitKind { None, Frames, ScaledSeconds, RealSeconds, EndOfFrame, FixedUpdate, Until, Routine };

struct RoutineState; // shared between a running routine and the handles that name it

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    int frames = 0;       // Frames: resume after this many frame resumption points
    double seconds = 0.0; // ScaledSeconds / RealSeconds: duration
    std::function<bool()> until;
    std::shared_ptr<RoutineState> routine; // Routine: wait for this one to finish
};

class Coroutine {
public:
    struct promise_type {
        WaitSpec wait;
        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    explicit Coroutine(Handle h) : h_(h) {}
    Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    ~Coroutine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_{};
};

// The awaitable every wait turns into: it records what to wait for and suspends.
struct Wait {
    WaitSpec spec;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Handle h) { h.promise().wait = spec; }
    void await_resume() const noexcept {}
};

// "yield return null": resume on the next frame.
inline Wait nextFrame() {
    return Wait{{WaitKind::Frames, 1}};
}
inline Wait waitFrames(int n) {
    return Wait{{WaitKind::Frames, n < 1 ? 1 : n}};
}
inline Wait WaitForSeconds(double s) {
    return Wait{{WaitKind::ScaledSeconds, 0, s}};
}
inline Wait WaitForSecondsRealtime(double s) {
    return Wait{{WaitKind::RealSeconds, 0, s}};
}
inline Wait WaitForEndOfFrame() {
    return Wait{{WaitKind::EndOfFrame}};
}
inline Wait WaitForFixedUpdate() {
    return Wait{{WaitKind::FixedUpdate}};
}
namespace detail {
// GCC 12 destroys a lambda written inside a co_await expression twice when its captures have
// destructors (strings, Refs, shared pointers), which corrupts the heap. Conditions like that must
// be named first:  auto arrived = [target] { ... };  co_await WaitUntil(arrived);
// Lambdas capturing only `this`, pointers or numbers are fine inline.
template <class F> constexpr void checkWaitCondition() {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "GCC 12 destroys this condition twice inside co_await: name the lambda first "
                  "(auto ready = [...] {...}; co_await WaitUntil(ready);) or capture only pointers");
#endif
}
} // namespace detail

template <class F> Wait WaitUntil(F&& pred) {
    detail::checkWaitCondition<F>();
    WaitSpec s{WaitKind::Until};
    s.until = std::function<bool()>(std::forward<F>(pred));
    return Wait{std::move(s)};
}
template <class F> Wait WaitWhile(F&& pred) {
    detail::checkWaitCondition<F>();
    WaitSpec s{WaitKind::Until};
    s.until = [p = std::function<bool()>(std::forward<F>(pred))] { return !p(); };
    return Wait{std::move(s)};
}

// Names a started routine; awaiting it waits until it has finished.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const;
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

    bool await_ready() const noexcept { return !running(); }
    void await_suspend(Coroutine::Handle h) {
        h.promise().wait = WaitSpec{WaitKind::Routine};
        h.promise().wait.routine = state_;
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

} // namespace engine
