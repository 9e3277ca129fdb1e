#pragma once
// A short message at the bottom of the screen for a few seconds of real time ("Saved", "Restart the
// app to ..."). A new message replaces the one showing. Safe to call from any thread; the UI
// subsystem counts it down each frame and draws it over everything else.

#include <string>

#include "engine/core/Math.h"

namespace engine {

class UiDrawList;

class Toast {
public:
    static constexpr float kDefaultSeconds = 3.0f;

    static void show(const std::string& text, float seconds = kDefaultSeconds);
    static void hide();
    static bool visible();
    // The message showing (empty when none).
    static std::string text();
    // Seconds of real time before it goes (0 when none).
    static float remaining();

    // Counts down by `realSeconds` (the UI subsystem, once a frame).
    static void tick(float realSeconds);
    // Adds the message to a frame's drawing, centred near the bottom of a screen this size.
    static void draw(UiDrawList& list, Vector2 screenSize);
};

} // namespace engine
