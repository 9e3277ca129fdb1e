/*
 * Turns a camera's fields into view and projection matrices, a pixel area on its target, and
 * conversions between world, viewport and screen points. pixelRect() gives the area, aspect()
 * follows from it, and both the projection matrix and the point conversions use aspect(), so
 * picking agrees with drawing. Enabling and disabling keep the camera in RenderRegistry, which
 * main() and allCameras() read. Render() hands over to the world's RenderSystem, or to
 * CanvasRenderer when there is none.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// A camera destroyed while still enabled must not leave its pointer behind in the registry.
Camera::~Camera() {
    RenderRegistry::remove(this);
}

void Camera::onEnable() {
    RenderRegistry::add(this);
}
void Camera::onDisable() {
    RenderRegistry::remove(this);
}

Camera* Camera::main() {
    for (Camera* c : RenderRegistry::cameras())
        if (c->gameObject()->compareTag("MainCamera")) return c;
    return nullptr;
}

// Returns a copy, so the caller can enable or disable cameras while looping over it.
std::vector<Camera*> Camera::allCameras() {
    return RenderRegistry::cameras();
}
int Camera::allCamerasCount() {
    return static_cast<int>(RenderRegistry::cameras().size());
}

Rect Camera::pixelRect() const {
    const float tw =
        targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Input::screenWidth());
    const float th = targetTexture ? static_cast<float>(targetTexture->height())
                                   : static_cast<float>(Input::screenHeight());
    // The viewport rect is clipped to the target, as a GPU viewport would be.
    float x0 = Mathf::clamp01(rect.x), y0 = Mathf::clamp01(rect.y);
    // The far edge is clamped, not the width: on a target 800 wide, x 0.5 with width 0.75 gives
    // edges 0.5 and 1, so 400 pixels starting at 400.
    float x1 = Mathf::clamp01(rect.x + rect.width), y1 = Mathf::clamp01(rect.y + rect.height);
    return Rect{x0 * tw, y0 * th, std::max(0.0f, x1 - x0) * tw, std::max(0.0f, y1 - y0) * th};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// seesOnlySprites_ starts true, so until the visibility pass reports otherwise an orthographic
// camera with a target counts as a CPU camera.
bool Camera::rendersOnCpu() const {
    return orthographic && targetTexture && (renderOnCpu || seesOnlySprites_);
}

// With a far plane of 1000, a layer distance of 50 gives 50, while 0, 2000 or a layer outside
// 0..31 gives 1000.
float Camera::layerCullDistance(int layer) const {
    float d = layer >= 0 && layer < 32 ? layerCullDistances[layer] : 0.0f;
    return d > 0.0f ? std::min(d, farClipPlane) : farClipPlane;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Scale never reaches the view: only position and rotation place a camera.
    return Matrix4x4::trs(transform()->position(), transform()->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        return Matrix4x4::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

// Divides by the half extents of the view at the point's depth. Orthographic size 5 with aspect 2
// gives hx 10, so a point 5 to the right lands at (0.5 + 1) / 2 = 0.75.
Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
    Vector3 v = transform()->rotation().inverse() * (p - transform()->position());
    float hx, hy;
    if (orthographic) {
        hy = orthographicSize;
        hx = hy * aspect();
    } else {
        const float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        // Keeps the divisor off zero for points in the camera's own plane. Points behind keep
        // their negative z, which mirrors x and y, so callers should check the returned z.
        const float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
        hy = t * z;
        hx = hy * aspect();
    }
    return {(v.x / hx + 1.0f) * 0.5f, (v.y / hy + 1.0f) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    float hx, hy;
    if (orthographic) {
        hy = orthographicSize;
        hx = hy * aspect();
    } else {
        const float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        hy = t * vp.z;
        hx = hy * aspect();
    }
    Vector3 v{(vp.x * 2.0f - 1.0f) * hx, (vp.y * 2.0f - 1.0f) * hy, vp.z};
    return transform()->position() + transform()->rotation() * v;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    return ViewportToScreenPoint(WorldToViewportPoint(p));
}
Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

// Orthographic rays are parallel and differ only in origin; perspective rays fan out from the
// camera position through the near-plane point.
Ray Camera::ViewportPointToRay(Vector3 v) const {
    Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    Vector3 dir = orthographic ? transform()->forward() : (nearPoint - transform()->position()).normalized();
    return Ray{nearPoint, dir};
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    return ViewportPointToRay(ScreenToViewportPoint(s));
}

void Camera::Render() {
    World* w = gameObject()->world();
    if (RenderSystem* rs = w ? w->subsystem<RenderSystem>() : nullptr) {
        rs->renderCamera(*this);
        return;
    }
    // No render system: a CPU camera still draws, so canvases work in bare tests and tools.
    if (targetTexture && orthographic) CanvasRenderer::render(*this);
}

} // namespace engine
