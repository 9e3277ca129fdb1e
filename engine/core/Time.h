#pragma once
// Game-code access to the current world's clock, the usual engine way.

namespace engine {

class Time {
public:
    // Scaled delta; inside a physics step it is the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup() { return unscaledTime(); }
    static float fixedTime();
    static float timeScale();
    // 0 pauses scaled time and physics.
    static void setTimeScale(float s);
    static int frameCount();
};

} // namespace engine
