#include "bench/scenarios/TrafficTimer.h"

#include <chrono>

namespace bench {
namespace {

template <class F> double timed(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

void TrafficTimer::attach(traffic::TrafficLaneManager* manager) {
    manager_ = engine::Ref<traffic::TrafficLaneManager>(manager);
    // Still the scene's instance (the cars read its settings); only the engine stops calling it.
    if (manager) manager->setEnabled(false);
}

double TrafficTimer::takeMs() {
    const double ms = ms_;
    ms_ = 0.0;
    return ms;
}

// The manager's callbacks are protected; through the base class they are the engine's own calls.
void TrafficTimer::fixedUpdate() {
    if (engine::Component* m = manager_.get()) ms_ += timed([m] { m->fixedUpdate(); });
}

void TrafficTimer::update() {
    if (engine::Component* m = manager_.get()) ms_ += timed([m] { m->update(); });
}

} // namespace bench
