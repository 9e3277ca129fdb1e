/*
 * Answers clock queries from the current world's TimeState, switching deltaTime and time to their
 * fixed-step values while a fixed step runs.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace engine {
namespace {
TimeState& ts() {
    // With no world, reads and writes land on this shared fallback, so callers need no null check.
    static TimeState none;
    World* w = World::current();
    return w ? w->time() : none;
}
} // namespace

float Time::deltaTime() {
    return ts().inFixedStep ? ts().fixedDeltaTime : ts().deltaTime;
}
float Time::unscaledDeltaTime() {
    return ts().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return ts().fixedDeltaTime;
}
float Time::time() {
    return static_cast<float>(ts().inFixedStep ? ts().fixedTime : ts().time);
}
float Time::unscaledTime() {
    return static_cast<float>(ts().unscaledTime);
}
float Time::fixedTime() {
    return static_cast<float>(ts().fixedTime);
}
float Time::timeScale() {
    return ts().timeScale;
}
void Time::setTimeScale(float s) {
    // Negative scales become 0.
    ts().timeScale = s < 0.0f ? 0.0f : s;
}
int Time::frameCount() {
    return ts().frameCount;
}

} // namespace engine
