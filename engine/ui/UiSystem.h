#pragma once
// The UI service of a world. After input is polled it runs the event system (so clicks reach
// handlers before any component's update); in the drawing phase it runs the UI pass: canvases in
// sortingOrder then hierarchy order, then every active component's onGUI, then the toast. Without a
// renderer (headless) the pass still runs onGUI and counts the toast down; only geometry is skipped.
//
// With the render module's RenderSystem in the world, the pass draws from its overlay hook (after
// the cameras, before the frame is shown) through Dear ImGui, made on first use in the GL context
// current there. A frame with no overlay (headless, minimised window) runs the pass without drawing.
// Headless screenshots draw the UI too: that overlay runs outside the frames, so it only redraws
// (onGUI runs once more with no pointer edges, so no button reports a second click), and the
// renderer made for the screenshot's short-lived context is dropped at the next frame.

#include <memory>

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GuiPass.h"

union SDL_Event;

namespace engine {

class RenderSystem;
class UiDrawList;
class UiRenderer;

class UiSystem : public Subsystem {
public:
    // Draw order of the UI among the render module's overlays (canvases, panels and toast together).
    static constexpr int kOverlayOrder = 100;

    UiSystem(World& world, bool headless);
    ~UiSystem() override;

    EventSystem& eventSystem() { return events_; }
    bool headless() const { return headless_; }

    // Draws through the render module's overlays from now on.
    void attachTo(RenderSystem& renderSystem);
    // A drawing backend of the caller's own (tests, tools); replaces the ImGui one.
    void setRenderer(std::unique_ptr<UiRenderer> renderer);
    UiRenderer* renderer() const { return renderer_.get(); }

    // The logic pass of this frame (once between two input polls; later calls do nothing).
    void runPass();
    // Geometry of every canvas, back to front: what a renderer draws before the panels.
    void buildCanvasDrawList(UiDrawList& out) const;

    void pollInput() override;
    void render() override;
    void endFrame() override;

private:
    void overlay();
    // Lets go of an ImGui renderer whose GL context has closed (after a headless screenshot).
    void dropStaleRenderer();
    void pass(bool logic, bool draw);
    World& world_;
    bool headless_;
    bool attached_ = false;
    bool ownRenderer_ = false; // made here for the render module's GL context
    uint32_t rendererEpoch_ = 0;
    bool passSincePoll_ = false;
    EventSystem events_;
    std::unique_ptr<UiRenderer> renderer_;
    std::unique_ptr<UiDrawList> list_;
    GuiPass::Pointer guiPointer_;
};

} // namespace engine
