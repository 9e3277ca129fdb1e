/*
 * Runs the drawing side of a world: window and GL lifetime, visibility, frames, screenshots and
 * window events. render() first sorts what each camera sees into views_, then draws those lists
 * and the overlays; endFrame() shows the result. Without a GL device only cameras that render on
 * the CPU draw. pollInput() passes SDL events to listeners and then to Input, Application and the
 * world. Sizes are kept twice, in pixels for drawing and in window points for mapping the mouse.
 */
#include "engine/render/RenderSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/image/PngCodec.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/Frustum.h"
#include "engine/render/GLGraphicsDevice.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"

namespace engine {

// Sizes are kept at 1 or more, here and in refreshSize(), because handleEvent() divides by the
// window size.
RenderSystem::RenderSystem(World& world, bool headless, int width, int height)
    : world_(world), width_(std::max(width, 1)), height_(std::max(height, 1)), windowW_(width_),
      windowH_(height_) {
    std::string err;
    if (!headless) {
        if (openGl(false, &err))
            refreshSize();
        else
            Log::error("Window mode unavailable (" + err + "); running headless");
    }
    // Set from the outcome, not from the argument: when the window cannot be opened the program
    // goes on as headless.
    Application::setHeadless(!gl_);
    Input::setScreenSize(width_, height_);
}

RenderSystem::~RenderSystem() {
    closeGl();
}

RenderSystem* RenderSystem::current() {
    World* w = World::current();
    return w ? w->subsystem<RenderSystem>() : nullptr;
}

SDL_Window* RenderSystem::sdlWindow() const {
    return window_ ? window_->sdlWindow() : nullptr;
}
void* RenderSystem::glContext() const {
    return window_ ? window_->glContext() : nullptr;
}
// Zero stands for no GL context.
uint32_t RenderSystem::contextEpoch() const {
    return gl_ ? GraphicsDevice::liveEpoch() : 0;
}

// On success both window_ and gl_ are set. On failure both are null and error, if given, holds the
// reason, so the caller can carry on without GL.
bool RenderSystem::openGl(bool offscreenScreenshot, std::string* error) {
    Window::Options o;
    o.title = Application::productName();
    o.width = width_;
    o.height = height_;
    o.hidden = offscreenScreenshot;
    o.offscreen = offscreenScreenshot;
    o.vsync = Application::vSyncCount() > 0;
    std::string err;
    window_ = Window::open(o, &err);
    if (window_) {
        // The epoch begins once a context exists and before the device is created in it. If the
        // device fails, the epoch is ended again so that begin and end stay paired.
        GraphicsDevice::beginEpoch();
        gl_ = GLGraphicsDevice::create(&err);
        if (gl_) {
            GraphicsDevice::setCurrent(gl_.get());
            if (!offscreenScreenshot)
                Log::info("Window: " + window_->glVersion() + " (" + window_->driverName() + ")");
            return true;
        }
        GraphicsDevice::endEpoch();
        window_.reset();
        err = "GL shaders: " + err;
    }
    if (error) *error = err;
    return false;
}

void RenderSystem::closeGl() {
    // With nothing open there is no epoch to end, so a second call or a headless shutdown stops
    // here.
    if (!gl_ && !window_) return;
    // GL objects can only be deleted while their context is current, so the context is made
    // current first, the device goes next and the window, which holds the context, goes last.
    if (window_) window_->makeCurrent();
    GraphicsDevice::setCurrent(nullptr);
    gl_.reset();
    GraphicsDevice::endEpoch();
    window_.reset();
}

void RenderSystem::refreshSize() {
    if (!window_) return;
    // On a high-density display the drawable can be 1600 x 1200 pixels in a window of 800 x 600
    // points. Input is given the pixel size, matching the mouse positions from handleEvent().
    width_ = std::max(window_->drawableWidth(), 1);
    height_ = std::max(window_->drawableHeight(), 1);
    windowW_ = std::max(window_->width(), 1);
    windowH_ = std::max(window_->height(), 1);
    Input::setScreenSize(width_, height_);
}

int RenderSystem::addOverlay(int order, std::function<void()> draw) {
    const int id = nextId_++;
    // Finds the place after all overlays of equal or lower order, so equal orders draw in the
    // order they were added: adding 10 to {0, 10, 20} puts it before the 20.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                               [](int ord, const Overlay& x) { return ord < x.order; });
    overlays_.insert(at, Overlay{id, order, std::move(draw)});
    return id;
}

void RenderSystem::removeOverlay(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

int RenderSystem::addEventListener(std::function<void(const SDL_Event&)> listener) {
    // Ids come from the same counter as overlay ids, so the two kinds never share a number.
    listeners_.push_back({nextId_++, std::move(listener)});
    return listeners_.back().id;
}

void RenderSystem::removeEventListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// ---- visibility ----------------------------------------------------------------------------------

namespace {

// Returns false and leaves out untouched when no particle is alive, which keeps an empty system
// out of the draw lists.
bool particleBounds(const ParticleSystem& ps, Bounds& out) {
    if (ps.particleCount() == 0) return false;
    // Starts inside out, so the first particle sets both corners.
    Vector3 lo{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}, hi = lo * -1.0f;
    float size = 0;
    for (auto& p : ps.particles()) {
        Vector3 w = ps.worldPosition(p);
        lo = Vector3::min(lo, w);
        hi = Vector3::max(hi, w);
        size = std::max(size, p.size);
    }
    out.center = (lo + hi) * 0.5f;
    // Positions are particle centres, so the box grows by half the largest size. Centres at x = 0
    // and x = 4 with size 1 give a centre of 2 and an extent of 2.5.
    out.extents = (hi - lo) * 0.5f + Vector3::one() * (size * 0.5f);
    return true;
}

} // namespace

void RenderSystem::updateVisibility() {
    std::vector<Camera*> cams;
    for (Camera* c : RenderRegistry::cameras())
        if (c->gameObject()->world() == &world_) cams.push_back(c);
    // Lower depth draws first. The stable sort keeps cameras of equal depth in the order they were
    // enabled.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    // World boxes once per frame, shared by every camera.
    struct Entry {
        Renderer* r;
        MeshRenderer* mesh;
        SpriteRenderer* sprite;
        Bounds box;
        int layer;
    };
    // Kept between calls to reuse its memory. The pointers in it are only meaningful during the
    // call that filled it.
    thread_local std::vector<Entry> entries;
    entries.clear();
    for (Renderer* r : RenderRegistry::renderers()) {
        if (r->gameObject()->world() != &world_) continue;
        // Cleared before the bounds test, so a renderer without bounds also counts as not visible.
        // Any camera that sees it below sets the flag again, so it means seen by at least one
        // camera.
        r->setVisible(false);
        Entry e{r, nullptr, nullptr, {}, r->gameObject()->layer()};
        if (!r->worldBounds(e.box)) continue;
        e.sprite = dynamic_cast<SpriteRenderer*>(r);
        if (!e.sprite) e.mesh = dynamic_cast<MeshRenderer*>(r);
        entries.push_back(e);
    }
    thread_local std::vector<std::pair<ParticleSystem*, Bounds>> systems;
    systems.clear();
    for (ParticleSystem* p : RenderRegistry::particleSystems()) {
        Bounds b;
        if (p->gameObject()->world() == &world_ && particleBounds(*p, b)) systems.push_back({p, b});
    }

    views_.resize(cams.size());
    for (size_t i = 0; i < cams.size(); ++i) {
        CameraDrawList& v = views_[i];
        // Lists from the last frame are reused for their memory, so old entries must be cleared
        // first.
        v.clear();
        v.camera = cams[i];
        const Frustum f(*cams[i]);
        for (Entry& e : entries) {
            if (!f.sees(e.box, e.layer)) continue;
            e.r->setVisible(true);
            // An entry that is neither a sprite nor a mesh still becomes visible, but joins no
            // draw list.
            if (e.sprite)
                v.sprites.push_back(e.sprite);
            else if (e.mesh)
                v.meshes.push_back(e.mesh);
        }
        for (auto& [p, b] : systems)
            if (f.sees(b, p->gameObject()->layer())) v.particles.push_back(p);
        cams[i]->setSeesOnlySprites(v.meshes.empty() && v.particles.empty());
    }
}

// Does the work of updateVisibility() for one camera on demand. It leaves views_ and the
// renderers' visible flags alone, so an extra render does not disturb the state of the frame.
void RenderSystem::collect(Camera& camera, CameraDrawList& out) {
    out.clear();
    out.camera = &camera;
    const Frustum f(camera);
    for (Renderer* r : RenderRegistry::renderers()) {
        Bounds b;
        if (r->gameObject()->world() != &world_ || !r->worldBounds(b) || !f.sees(b, r->gameObject()->layer()))
            continue;
        if (auto* s = dynamic_cast<SpriteRenderer*>(r))
            out.sprites.push_back(s);
        else if (auto* m = dynamic_cast<MeshRenderer*>(r))
            out.meshes.push_back(m);
    }
    for (ParticleSystem* p : RenderRegistry::particleSystems()) {
        Bounds b;
        if (p->gameObject()->world() == &world_ && particleBounds(*p, b) &&
            f.sees(b, p->gameObject()->layer()))
            out.particles.push_back(p);
    }
    camera.setSeesOnlySprites(out.meshes.empty() && out.particles.empty());
}

// ---- drawing -------------------------------------------------------------------------------------

void RenderSystem::renderCamera(Camera& camera) {
    CameraDrawList list;
    collect(camera, list);
    // Comes before the GL test, so such a camera also draws headless, and it gets only the
    // sprites.
    if (camera.rendersOnCpu()) {
        CanvasRenderer::render(camera, list.sprites);
        return;
    }
    if (!gl_) return;
    // Starts a frame only if there is none yet; starting another would interfere with one in
    // progress.
    if (!gl_->hasFrame()) gl_->beginFrame(width_, height_);
    gl_->drawCamera(list);
}

void RenderSystem::drawFrame() {
    // Needs a live gl_ and a views_ list filled by updateVisibility(), so callers check and
    // prepare both.
    gl_->beginFrame(width_, height_);
    for (CameraDrawList& v : views_) {
        if (v.camera->rendersOnCpu())
            CanvasRenderer::render(*v.camera, v.sprites);
        else
            gl_->drawCamera(v);
    }
    // A camera may have drawn into its own target, so the frame is bound again before the
    // overlays. The same is done after each overlay, since its draw code may bind something else.
    gl_->bindFrameTarget();
    // Copy: an overlay may add or remove overlays.
    auto overlays = overlays_;
    for (auto& o : overlays) {
        World::guarded("overlay", nullptr, o.draw);
        gl_->bindFrameTarget();
    }
}

void RenderSystem::render() {
    updateVisibility();
    if (gl_) {
        drawFrame();
        return;
    }
    for (CameraDrawList& v : views_)
        if (v.camera->rendersOnCpu()) CanvasRenderer::render(*v.camera, v.sprites);
}

// Meant to follow render(); headless there is nothing to show.
void RenderSystem::endFrame() {
    if (!gl_ || !window_) return;
    gl_->present();
    window_->swap();
}

// Leaves the outputs untouched when there is no frame yet. Rows come bottom first, as GL stores
// them.
bool RenderSystem::readFrame(std::vector<Color32>& pixels, int& w, int& h) {
    if (!gl_ || !gl_->hasFrame()) return false;
    w = gl_->frameWidth();
    h = gl_->frameHeight();
    return gl_->readPixels(nullptr, 0, 0, w, h, pixels);
}

bool RenderSystem::saveScreenshot(const std::string& path) {
    std::vector<Color32> px;
    int w = 0, h = 0;
    if (!gl_) {
        // Headless: one frame through a hidden offscreen context, then back to no GL at all.
        std::string err;
        if (!openGl(true, &err)) {
            Log::warning("Screenshot " + path + " not written: no offscreen GL context (" + err + ")");
            return false;
        }
        // The new context has drawn nothing, so a complete frame is made here. The pixels are
        // copied out before closeGl(), which destroys the frame.
        updateVisibility();
        drawFrame();
        const bool ok = readFrame(px, w, h);
        closeGl();
        if (!ok) {
            Log::error("Screenshot " + path + " not written: the offscreen frame could not be read");
            return false;
        }
    } else {
        // An existing frame is saved as it is; a new one is drawn only when none exists.
        if (!gl_->hasFrame()) {
            updateVisibility();
            drawFrame();
        }
        if (!readFrame(px, w, h)) {
            Log::error("Screenshot " + path + " not written: no frame to read");
            return false;
        }
    }
    // Three channels: alpha is dropped, so see-through pixels in the frame do not make holes in
    // the picture.
    Image img = Image::blank(w, h, 3);
    for (int y = 0; y < h; ++y) {
        // Flips the picture, as image rows run from the top. With h = 3, image row 0 takes frame
        // row 2.
        const Color32* src = &px[static_cast<size_t>(h - 1 - y) * w];
        uint8_t* dst = img.at(0, y);
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x].r;
            dst[x * 3 + 1] = src[x].g;
            dst[x * 3 + 2] = src[x].b;
        }
    }
    std::string err;
    auto png = PngCodec::encode(img, &err);
    if (!png) {
        Log::error("Screenshot " + path + " not written: " + err);
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    // Closing flushes what is still buffered, so the test below also catches a disk that fills up
    // at the end.
    out.close();
    if (!out) {
        Log::error("Screenshot " + path + " not written: the file cannot be written");
        return false;
    }
    return true;
}

// ---- events --------------------------------------------------------------------------------------

void RenderSystem::pollInput() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Listeners get each event before the engine acts on it, so during a resize event they
        // still see the old size. They cannot hold an event back.
        for (auto& l : listeners_)
            l.fn(e);
        handleEvent(e);
    }
}

void RenderSystem::handleEvent(const SDL_Event& e) {
    // Window points to pixels, origin at the bottom-left.
    auto toPixels = [this](int x, int y) {
        const float sx = static_cast<float>(width_) / windowW_, sy = static_cast<float>(height_) / windowH_;
        // SDL counts y down from the top. With an 800 x 600 window and 1600 x 1200 pixels both
        // scales are 2, so the point (10, 0) becomes (20, 1199).
        return Vector2{x * sx, height_ - 1 - y * sy};
    };
    switch (e.type) {
    case SDL_QUIT:
        // Tells both the world and the application, since each keeps its own quit state.
        world_.quitRequested = true;
        Application::Quit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // Both size events lead here; a repeated refresh just reads the same sizes again.
            refreshSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            const bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            // The setting is stored before anyone is told, so code reacting to the change already
            // reads the new state.
            Application::settings().focused = focused;
            world_.notifyApplicationFocus(focused);
            Application::focusChanged.raise(focused);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
            // Minimizing counts as a pause and restoring ends it, separately from focus.
            const bool paused = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
            world_.notifyApplicationPause(paused);
            Application::pauseChanged.raise(paused);
            break;
        }
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key sends repeated down events; dropping them leaves one press and one release
        // per stroke.
        if (e.key.repeat) break;
        const KeyCode k = SdlInputEvents::keyCodeFromSdl(e.key.keysym.sym);
        if (k != KeyCode::None) Input::setKey(k, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEMOTION:
        Input::setMousePosition(toPixels(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The position is updated before the button, so a click is registered where it happened
        // even without a motion event before it.
        Input::setMousePosition(toPixels(e.button.x, e.button.y));
        const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                      : e.button.button == SDL_BUTTON_RIGHT  ? 1
                      : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                             : -1;
        // Other buttons map to -1 and are ignored, though they still move the pointer.
        if (b >= 0) Input::setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        // The precise value keeps fractions of a step from smooth wheels and touchpads.
        Input::addScroll(e.wheel.preciseY);
        break;
    // Typed text for the on-screen keyboard prompt (Input ignores it while no prompt is open).
    case SDL_TEXTINPUT:
        Input::feedText(e.text.text);
        break;
    default:
        break;
    }
}

} // namespace engine
