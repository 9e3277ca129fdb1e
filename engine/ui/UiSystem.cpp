#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/GLGraphicsDevice.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalker.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImGuiUiRenderer.h"
#include "engine/ui/Toast.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

UiSystem::UiSystem(World& world, bool headless)
    : world_(world), headless_(headless), events_(world), list_(std::make_unique<UiDrawList>()) {}

UiSystem::~UiSystem() {
    dropStaleRenderer();
}

void UiSystem::dropStaleRenderer() {
    if (!ownRenderer_ || !renderer_ || rendererEpoch_ == GraphicsDevice::liveEpoch()) return;
    if (GraphicsDevice::liveEpoch() == 0) {
        // Its context is gone and none is current: the GL calls of its shutdown do nothing.
        renderer_.reset();
    } else {
        // Another context is current; deleting the old names there could hit live objects.
        Log::warning("UI: the GL context changed under the UI renderer; making a new one");
        (void)renderer_.release();
    }
}

void UiSystem::attachTo(RenderSystem& rs) {
    if (attached_) return;
    attached_ = true;
    // The render system belongs to the same world and outlives every frame we are called in.
    rs.addOverlay(kOverlayOrder, [this] { overlay(); });
    rs.addEventListener([this](const SDL_Event& e) {
        if (auto* r = ownRenderer_ ? static_cast<ImGuiUiRenderer*>(renderer_.get()) : nullptr)
            r->processEvent(e);
    });
}

void UiSystem::setRenderer(std::unique_ptr<UiRenderer> renderer) {
    renderer_ = std::move(renderer);
    ownRenderer_ = false;
}

void UiSystem::pollInput() {
    // Panel coordinates run from the top of the screen.
    const float h = static_cast<float>(Input::screenHeight());
    const Vector2 p = Input::mousePosition();
    guiPointer_.position = {p.x, h - p.y};
    guiPointer_.down = Input::GetMouseButtonDown(0);
    guiPointer_.up = Input::GetMouseButtonUp(0);
    guiPointer_.held = Input::GetMouseButton(0);
    if (guiPointer_.down) guiPointer_.pressPosition = guiPointer_.position;
    passSincePoll_ = false;
    dropStaleRenderer();
    events_.process();
}

void UiSystem::buildCanvasDrawList(UiDrawList& out) const {
    for (Canvas* canvas : Canvas::rootCanvasesInDrawOrder(world_)) {
        CanvasWalker::walk(*canvas, [&](const CanvasWalker::Visit& v) {
            Graphic* g = v.graphic;
            if (!g || v.group.alpha <= 0.0f) return;
            World::guarded("UI drawing", g,
                           [&] { g->populate(out, v.toScreen, v.rect, g->drawColor(v.group.alpha)); });
        });
    }
}

void UiSystem::pass(bool logic, bool draw) {
    draw = draw && renderer_ != nullptr;
    const Vector2 screen = Canvas::screenSize();
    list_->clear();
    if (draw) {
        renderer_->beginFrame(static_cast<int>(screen.x), static_cast<int>(screen.y),
                              world_.time().unscaledDeltaTime);
        buildCanvasDrawList(*list_);
    }

    // A redraw sees the pointer without its edges, so no panel button clicks twice.
    GuiPass::Pointer pointer = guiPointer_;
    if (!logic) pointer.down = pointer.up = false;
    {
        GuiPass gui(screen, pointer, draw ? list_.get() : nullptr);
        // A snapshot: panels may create or destroy objects while they run.
        std::vector<std::shared_ptr<Component>> comps;
        for (auto& go : world_.objects()) {
            if (go->isDestroyed() || !go->activeInHierarchy()) continue;
            for (auto& c : go->components())
                if (!c->isDestroyed() && c->enabled() && !dynamic_cast<Transform*>(c.get()))
                    comps.push_back(c);
        }
        for (auto& c : comps) {
            if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
            Component* raw = c.get();
            World::guarded("onGUI", raw, [raw] { raw->onGUI(); });
        }
    }

    if (logic) Toast::tick(world_.time().unscaledDeltaTime);
    if (draw) {
        Toast::draw(*list_, screen);
        renderer_->endFrame(*list_);
    }
}

void UiSystem::runPass() {
    if (passSincePoll_) return;
    passSincePoll_ = true;
    // A renderer of the caller's own draws every pass; the ImGui one only from the overlay.
    pass(true, renderer_ && !ownRenderer_);
}

void UiSystem::overlay() {
    if (!GraphicsDevice::current().hasGpu()) return;
    RenderSystem* rs = world_.subsystem<RenderSystem>();
    auto* gl = dynamic_cast<GLGraphicsDevice*>(&GraphicsDevice::current());
    if (!rs || !gl) return;
    dropStaleRenderer();
    if (!renderer_) {
        ImGuiUiRenderer::Options o;
        o.window = rs->sdlWindow();
        o.glContext = rs->glContext();
        o.textureName = [gl](const Texture* t) { return gl->textureName(t); };
        renderer_ = std::make_unique<ImGuiUiRenderer>(std::move(o));
        ownRenderer_ = true;
        rendererEpoch_ = GraphicsDevice::liveEpoch();
    }
    const bool logic = !passSincePoll_;
    passSincePoll_ = true;
    pass(logic, true);
}

void UiSystem::render() {
    // In window mode the render system calls overlay() this frame, before or after this hook.
    RenderSystem* rs = attached_ ? world_.subsystem<RenderSystem>() : nullptr;
    const bool overlayDraws = rs && !rs->headless() && !headless_;
    if (!overlayDraws) runPass();
}

void UiSystem::endFrame() {
    runPass(); // nothing when the pass already ran this frame
    dropStaleRenderer();
}

} // namespace engine
