#pragma once
// The drawing service of a World (add it with createRenderer()). Each frame, at the World's drawing
// step, it works out what every enabled camera sees (Renderer::isVisible), draws the cameras by depth
// (CPU cameras with the software rasteriser, the others with GL), then runs the overlays (UI,
// immediate-mode panels) in order, and at the end of the frame shows the picture.
//
// Window mode: an SDL2 window with an OpenGL 3.3 core context; pollInput() pumps SDL events into
// engine::Input. Headless mode: no window and no GL; visibility, CPU cameras and every component
// still work, and saveScreenshot() draws one frame through a hidden offscreen GL context when one
// can be made.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/CameraDrawList.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Camera;
class GLGraphicsDevice;
class Window;

class RenderSystem : public Subsystem {
public:
    // width/height: window size in screen points (window mode) or the screen size in pixels that
    // cameras and Input report (headless). A window that cannot be opened falls back to headless
    // with a logged error.
    RenderSystem(World& world, bool headless, int width, int height);
    ~RenderSystem() override;

    // The render system of the current world, or null.
    static RenderSystem* current();

    bool headless() const { return !gl_; }
    // Screen size in pixels (the drawable size of the window).
    int width() const { return width_; }
    int height() const { return height_; }
    // For the UI's Dear ImGui backends; null headless. The context is current on the main thread.
    SDL_Window* sdlWindow() const;
    void* glContext() const;
    // Changes whenever a GL context is made or dropped (0: none). A headless screenshot draws through
    // a context of its own that lives for that one frame: an overlay keeping GL objects (the ImGui
    // OpenGL3 backend) must set them up again when this value differs from the one it set up under.
    uint32_t contextEpoch() const;

    // Drawing after the cameras, before the frame is shown: lower `order` first, equal orders in the
    // order added. Runs whenever a GL frame is drawn (every window-mode frame, and the frame of a
    // headless screenshot), with the frame's framebuffer bound, a full-screen viewport, depth test,
    // culling and blending off. Returns an id for removeOverlay().
    int addOverlay(int order, std::function<void()> draw);
    void removeOverlay(int id);
    // Every SDL event pollInput() pumps, before the engine maps it to Input (the UI's ImGui backend
    // wants them all). Returns an id for removeEventListener().
    int addEventListener(std::function<void(const SDL_Event&)> listener);
    void removeEventListener(int id);

    // Writes the last drawn frame (cameras and overlays) as an RGB PNG. Headless, draws the current
    // scene through a hidden offscreen GL context; when none can be made, writes nothing, logs one
    // line and returns false.
    bool saveScreenshot(const std::string& path);
    // The last frame's pixels (bottom row first); false when there is no GL frame.
    bool readFrame(std::vector<Color32>& pixels, int& width, int& height);

    // Recomputes what each enabled camera sees and every renderer's isVisible (render() does this).
    void updateVisibility();
    // Draws one camera now with what it sees.
    void renderCamera(Camera& camera);

    // Subsystem hooks.
    void pollInput() override;
    void render() override;
    void endFrame() override;

private:
    struct Overlay {
        int id, order;
        std::function<void()> draw;
    };
    struct Listener {
        int id;
        std::function<void(const SDL_Event&)> fn;
    };
    bool openGl(bool offscreenScreenshot, std::string* error);
    void closeGl();
    void drawFrame();
    void collect(Camera& camera, CameraDrawList& out);
    void handleEvent(const SDL_Event& e);
    void refreshSize();

    World& world_;
    int width_, height_;
    int windowW_, windowH_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GLGraphicsDevice> gl_;
    std::vector<Overlay> overlays_;
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    std::vector<CameraDrawList> views_; // per enabled camera, in draw order
    bool frameInProgress_ = false;
};

} // namespace engine
