#pragma once
// The state of the immediate-mode panel pass while components' onGUI run: the screen, the primary
// pointer in panel coordinates (pixels, y down from the top) and where the drawing goes (nowhere
// in headless runs, so the same calls cost nothing there but still answer clicks).

#include "engine/core/Math.h"

namespace engine {

class UiDrawList;

class GuiPass {
public:
    struct Pointer {
        Vector2 position;      // y from the top
        Vector2 pressPosition; // where the current (or just ended) press began, y from the top
        bool held = false;
        bool down = false; // went down this frame
        bool up = false;   // was released this frame
    };

    // Null outside the pass: GUI calls then draw nothing and report no clicks.
    static GuiPass* current();

    GuiPass(Vector2 screenSize, Pointer pointer, UiDrawList* list);
    ~GuiPass();
    GuiPass(const GuiPass&) = delete;
    GuiPass& operator=(const GuiPass&) = delete;

    Vector2 screenSize() const { return screen_; }
    const Pointer& pointer() const { return pointer_; }
    UiDrawList* drawList() const { return list_; }
    // A panel rectangle (y down from the top) as a screen rectangle (y up from the bottom).
    Rect toScreen(const Rect& r) const { return {r.x, screen_.y - r.y - r.height, r.width, r.height}; }

private:
    Vector2 screen_;
    Pointer pointer_;
    UiDrawList* list_;
    GuiPass* previous_;
};

} // namespace engine
