#pragma once
// The drawing side of the UI in window mode: frames one pass of UI drawing over what the cameras
// drew. beginFrame() comes before the components' onGUI (so they may use the backend's own panels),
// endFrame() puts the pass's UiDrawList on screen. Headless runs have none, and the UI skips
// building its geometry.

namespace engine {

class UiDrawList;

class UiRenderer {
public:
    virtual ~UiRenderer() = default;
    // Screen size in pixels; dt is the frame's real time (for the backend's own animation clock).
    virtual void beginFrame(int screenWidth, int screenHeight, float dt) = 0;
    virtual void endFrame(const UiDrawList& list) = 0;
};

} // namespace engine
