/*
 * Works out how canvas units map to screen pixels and which canvases are drawn, in what order. The
 * scale factor feeds both rect() and canvasToScreen(), so the rectangle always covers the whole
 * screen. Canvases enter a shared list in onEnable and leave it in onDisable, and the draw order
 * is filtered and sorted from that list.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// Enabled canvases on active objects, of every world.
std::vector<Canvas*>& enabledCanvases() {
    // Holds plain pointers without owning them, so onDisable has to run before a canvas is
    // destroyed.
    static std::vector<Canvas*> list;
    return list;
}

} // namespace

float Canvas::effectiveScaleFactor() const {
    // The topmost canvas has no canvas above it, so this recursion goes one level deep.
    if (!isRootCanvas()) {
        if (Canvas* root = rootCanvas(); root && root != this) return root->effectiveScaleFactor();
    }
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    Vector2 screen = screenSize();
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f)
        return 1.0f;
    // Blend in log space, so a screen twice as wide and half as high keeps scale 1 at match 0.5.
    float logW = std::log2(screen.x / referenceResolution.x);
    // With an 800x600 reference, a 1600x1200 screen gives 1 for both logs and a scale of 2;
    // 1600x600 gives 1 and 0, and at match 0.5 a scale of about 1.41.
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = Mathf::clamp01(matchWidthOrHeight);
    return std::exp2(logW + (logH - logW) * m);
}

Vector2 Canvas::screenSize() {
    return {static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight())};
}

Rect Canvas::rect() const {
    Vector2 screen = screenSize();
    float s = effectiveScaleFactor();
    float w = screen.x / s, h = screen.y / s;
    return {-w * 0.5f, -h * 0.5f, w, h};
}

// Scales first, then moves the origin to the screen centre: on a 1600x1200 screen at scale 2,
// (-400, -300) lands on (0, 0).
Affine2 Canvas::canvasToScreen() const {
    Vector2 screen = screenSize();
    return Affine2::translation(screen * 0.5f) * Affine2::scale(effectiveScaleFactor());
}

// An ancestor canvas counts whether or not it is enabled.
bool Canvas::isRootCanvas() const {
    for (const Transform* t = parentOf(gameObject()->transform()); t; t = parentOf(t))
        if (objectOf(t)->getComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Keeps overwriting root on the way up, so the topmost canvas wins.
    for (const Transform* t = parentOf(gameObject()->transform()); t; t = parentOf(t))
        if (Canvas* c = objectOf(t)->getComponent<Canvas>()) root = c;
    return root;
}

std::vector<Canvas*> Canvas::rootCanvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : enabledCanvases())
        if (c->gameObject()->world() == &world && c->isRootCanvas()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // std::sort is not stable, so equal sorting orders need this tie-break to keep the same
        // order each frame.
        return a->gameObject()->instanceId() < b->gameObject()->instanceId();
    });
    return out;
}

void Canvas::onEnable() {
    auto& list = enabledCanvases();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::onDisable() {
    auto& list = enabledCanvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Canvas::awake() {
    if (renderMode != RenderMode::ScreenSpaceOverlay)
        Log::warning("Canvas \"" + gameObject()->path() +
                     "\": only the screen-space overlay is drawn; this canvas is drawn as one");
}

} // namespace engine
